// The variants at or below their product's reorder point, with what the reorder list needs of
// them. The suggested quantity is worked out by services/stock/reorder.h.
// REQUIRES: connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct ReorderRow {
    std::int64_t variantId = 0;
    std::int64_t productId = 0;
    std::string name;
    std::string code;  // the variant's SKU, else the product's code
    std::optional<std::string> unitCode;
    std::int64_t stockMilli = 0;  // all warehouses and batches together
    std::int64_t reorderPointMilli = 0;
    std::int64_t suggestedMilli = 0;
    std::int64_t costPaisa = 0;
    std::optional<std::int64_t> supplierId;
    std::optional<std::string> supplier;
};
TDM_DOCS(ReorderRow, "", {"suggestedMilli", "Enough to get back to twice the reorder point."})
TDM_RECORD(ReorderRow, variantId, productId, name, code, unitCode, stockMilli, reorderPointMilli, suggestedMilli,
           costPaisa, supplierId, supplier)

struct ReorderCandidate {
    ReorderRow row;           // suggestedMilli still 0
    bool fractional = false;  // the base unit allows fractions; no unit: false
};

// Live, active variants of live, active stock products with a reorder point above zero and their
// stock at or below it, of the preferred supplier `supplier_id` or of any. Rows with a preferred
// supplier first, by its company name (inactive or deleted suppliers still named), then the rest;
// each by product name.
Result<std::vector<ReorderCandidate>> reorder_candidates(db::Db& db, std::optional<std::int64_t> supplier_id);

}  // namespace tdm::repo
