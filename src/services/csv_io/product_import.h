// The product import: one routine judges a product file line by line against the stored
// products, units and switched-on modules (the preview and the import both run it), and one
// writes a plan without issues: categories and brands named by the file, the products, their
// price history and one audit entry for the whole file.
//
// A line gives at most one issue, and a line with an issue gives no planned product.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/catalog/products.h"
#include "services/csv_io/import_frame.h"
#include "services/modules.h"

namespace tdm::csv_io {

struct PlannedProduct {
    std::optional<std::int64_t> existingId;
    repo::ProductData data;  // checked; category and brand as the base had them
    // The cells of `category` and `brand` when the line has the column, resolved only on import.
    std::optional<std::string> categoryName;
    std::optional<std::string> brandName;
};

struct ProductImportPlan {
    std::vector<PlannedProduct> products;
    std::vector<ImportIssue> issues;
};

// Each line passes the product form's checks (services/catalog/product_checks.h) before it is planned.
// REQUIRES: connection locked. Fails with the frame's errors or a database error.
Result<ProductImportPlan> parse_product_file(db::Db& db, const std::string& path, const modules::ModuleSet& modules);

// The preview's counts: every data line is either planned or an issue.
ImportPreview product_preview(const ProductImportPlan& plan);

// Writes every planned product in order, with the categories and brands the file names, and the
// audit entry "import" (after: created, file, updated). Validation "errors.codeTaken" when a new
// product's code is stored by now.
// REQUIRES: connection locked, inside the caller's write transaction; `plan` has no issue.
Result<ImportPreview> write_product_plan(db::Db& db, const ProductImportPlan& plan, const modules::ModuleSet& modules,
                                         const std::string& path, const std::string& at, std::int64_t user_id);

// The import as the page asks for it: the file read again against the switched-on modules and, when
// no line has an issue, written ("errors.importHasErrors" otherwise, with nothing written).
// REQUIRES: connection locked, inside the caller's write transaction.
Result<ImportPreview> import_product_file(db::Db& db, const std::string& path, const std::string& at,
                                          std::int64_t user_id);

// The first `max_chars` characters of a category or brand text, trimmed: the name it is stored and
// found under, so that the same file imported again finds what the first import created.
std::string cut_name(std::string_view text, std::size_t max_chars);

}  // namespace tdm::csv_io
