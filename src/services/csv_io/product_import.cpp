/*
 * Judges a product file line by line and, when every line is good, writes it to the database. The
 * reader turns a line into either a planned product or one issue, starting from the stored product
 * when the line matches one, so that a file may carry only some of the columns. Parsing only reads
 * the database; categories and brands stay plain names in the plan until the write step finds or
 * creates them. The import parses the file afresh, refuses it whole if any issue exists, and then
 * writes products, price history and one audit entry inside the caller's transaction.
 */
#include "services/csv_io/product_import.h"

#include <unicode/utf8.h>

#include <set>
#include <string_view>

#include "core/entry_bounds.h"
#include "core/money.h"
#include "core/text_limits.h"
#include "db/contracts.h"
#include "db/repo/catalog/categories.h"
#include "db/repo/catalog/products_load.h"
#include "db/repo/catalog/products_store.h"
#include "services/audit.h"
#include "services/catalog/product_checks.h"
#include "util/text.h"

namespace tdm::csv_io {

namespace {

bool one_of(const std::string& word, std::initializer_list<std::string_view> words) {
    for (auto w : words) {
        if (word == w) return true;
    }
    return false;
}

// A blank cell and a missing column both arrive as "" and mean stock. An unknown word gives no
// value, which the caller reports as an issue rather than guessing a kind.
std::optional<repo::ProductKind> kind_word(const std::string& cell) {
    const std::string word = text::to_lower(cell);
    if (one_of(word, {"", "item", "stock", "product"})) return repo::ProductKind::stock;
    if (word == "service") return repo::ProductKind::service;
    if (word == "package") return repo::ProductKind::package;
    return std::nullopt;
}

// Blank or missing means active. The "yes" and "no" that the product export writes are both among
// the accepted words.
std::optional<bool> active_word(const std::string& cell) {
    const std::string word = text::to_lower(cell);
    if (one_of(word, {"", "1", "y", "yes", "true", "haan", "active"})) return true;
    if (one_of(word, {"0", "n", "no", "false", "nahi", "inactive"})) return false;
    return std::nullopt;
}

// The first active unit, in id order, whose code or name equals the cell ignoring ASCII case.
std::optional<std::int64_t> find_unit(const std::vector<repo::Unit>& units, const std::string& cell) {
    for (const auto& u : units) {
        if (text::equal_ignoring_ascii_case(u.code, cell) || text::equal_ignoring_ascii_case(u.name, cell)) return u.id;
    }
    return std::nullopt;
}

// The working state of one run and the checks of one line, in their fixed order.
class ProductFileReader {
public:
    ProductFileReader(db::Db& db, const modules::ModuleSet& modules, std::vector<repo::Unit> units)
        : db_(db), modules_(modules), units_(std::move(units)) {}

    // The line's planned product, or nothing when an issue was pushed.
    Result<std::optional<PlannedProduct>> read(const ImportRow& row, std::vector<ImportIssue>& issues) {
        // Pushes the issue and answers the empty result in one step, so each `return issue(...)`
        // ends the line. That keeps a line to one issue, which product_preview relies on for its
        // row count.
        const auto issue = [&](std::string_view column, std::string_view key) {
            push_issue(issues, row.line, column, key);
            return std::optional<PlannedProduct>();
        };
        const std::string& code = row.cell("code");
        // The code is noted before the other checks, so a line that fails later still claims it.
        // Lower-casing makes "ab1" and "AB1" duplicates; lines without a code are not compared.
        if (!code.empty() && !codes_seen_.insert(text::to_lower(code)).second) {
            return issue("code", "errors.importDuplicateCode");
        }
        const auto retail = money_cell(row, "retail_price");
        const auto discounted = money_cell(row, "discounted_price");
        const auto cost = money_cell(row, "cost_price");
        if (retail.invalid || discounted.invalid || cost.invalid) return issue("retail_price", "errors.importMoney");
        // Runs after all three cells have been read, and names the column whose amount is out of
        // bounds. Empty cells are passed over.
        for (const auto& [column, cell] :
             {std::pair{"retail_price", retail.value}, std::pair{"discounted_price", discounted.value},
              std::pair{"cost_price", cost.value}}) {
            if (cell && !money::require_entry_amount(*cell)) return issue(column, money::kAmountTooLarge);
        }

        std::int64_t reorder = 0;
        if (const std::string& cell = row.cell("reorder_point"); !cell.empty()) {
            // Read with three decimals, as thousandths: "2.5" becomes 2500. A blank or missing
            // cell leaves 0.
            auto milli = money::parse_fixed(cell, 3);
            if (!milli) return issue("reorder_point", "errors.importNumber");
            reorder = *milli;
        }
        const auto kind = kind_word(row.cell("kind"));
        if (!kind) return issue("kind", "errors.importKind");

        std::optional<std::int64_t> unit;
        if (const std::string& cell = row.cell("unit"); !cell.empty()) {
            // The list holds active units only, so the name of an inactive one is reported as
            // unknown.
            unit = find_unit(units_, cell);
            if (!unit) return issue("unit", "errors.unknownUnit");
        }
        const auto active = active_word(row.cell("active"));
        if (!active) return issue("active", "errors.importYesNo");

        std::optional<repo::TyreSpec> tyre;
        // With the module off the cell is neither read nor judged. Two digit groups are the first
        // and last numbers without a middle one, so "145 R12" gives 145, none, 12, while "185/65
        // R15" gives 185, 65, 15. Any other count is an issue.
        if (const std::string& cell = row.cell("tyre_size"); modules_.count(Module::tyre_specs) && !cell.empty()) {
            auto numbers = digit_groups(cell);
            if (numbers.size() == 2) {
                tyre = repo::TyreSpec{numbers[0], std::nullopt, numbers[1]};
            } else if (numbers.size() == 3) {
                tyre = repo::TyreSpec{numbers[0], numbers[1], numbers[2]};
            } else {
                return issue("tyre_size", "errors.tyreSize");
            }
        }
        std::optional<std::string> part_number;
        if (const std::string& cell = row.cell("part_number"); modules_.count(Module::part_numbers) && !cell.empty()) {
            part_number = cell;
        }

        PlannedProduct planned;
        planned.existingId = TRY(match(row));
        // The stored details are the starting point for a matched product, so whatever the line
        // does not set below keeps its stored value. A new product starts from the defaults of
        // ProductData.
        if (planned.existingId) planned.data = TRY(repo::load_product_detail(db_, *planned.existingId)).data;
        repo::ProductData& d = planned.data;
        d.name = row.cell("name");
        d.code = code;
        // Asks for the column, not for text: an empty name_2 cell clears the stored value, while a
        // file without the column leaves it alone. The barcode, discounted price, oil grade and
        // rack location follow the same rule.
        if (row.has("name_2")) d.name2 = row.cell("name_2");
        if (row.has("barcode")) d.barcode = row.cell("barcode");
        d.kind = *kind;
        // Unit, retail price and cost differ from the columns above: an empty cell keeps the
        // stored value instead of clearing it.
        if (unit) d.unitId = unit;
        if (retail.value) d.retailPricePaisa = *retail.value;
        if (row.has("discounted_price")) d.discountedPricePaisa = discounted.value;
        if (cost.value) d.costPaisa = *cost.value;
        d.reorderPointMilli = reorder;
        if (row.has("oil_grade")) d.oilGrade = row.cell("oil_grade");
        if (row.has("rack_location")) d.rackLocation = row.cell("rack_location");
        d.isActive = *active;
        if (tyre) d.tyre = tyre;
        // Replaces the product's whole list of part numbers with this single one; an empty cell
        // leaves the list as loaded.
        if (part_number) d.partNumbers = {repo::PartNumber{repo::PartNumberKind::part, *part_number}};

        auto checked = product_checks::validate_product(d, modules_);
        // Only a refusal of the data itself becomes an issue of the line. Other errors, such as a
        // failing database, are returned and end the whole parse.
        if (!checked) {
            if (checked.error().kind() == ErrorKind::ModuleOff) return issue("kind", "errors.moduleOff");
            if (checked.error().kind() == ErrorKind::Validation) return issue("name", checked.error().detail());
            return std::move(checked).error();
        }
        // The checked form replaces the draft before the barcode lookup, so the text looked up is
        // the one that will be stored. The matched id goes along so that a product can keep its
        // own barcode.
        d = std::move(*checked);
        if (TRY(repo::barcode_taken(db_, d.barcode, planned.existingId)))
            return issue("barcode", "errors.barcodeTaken");

        // The names the forms would refuse outright (a NUL cuts C strings short) are refused here too.
        for (const char* column : {"category", "brand"}) {
            if (row.cell(column).find('\0') != std::string::npos) return issue(column, "errors.nameRequired");
        }
        if (row.has("category")) planned.categoryName = row.cell("category");
        if (row.has("brand")) planned.brandName = row.cell("brand");
        return std::optional<PlannedProduct>(std::move(planned));
    }

private:
    // By code when the line has one (the name is then not tried), else by name.
    Result<std::optional<std::int64_t>> match(const ImportRow& row) {
        // A line whose code is not stored becomes a new product even if its name is already in
        // use.
        const std::string& code = row.cell("code");
        if (!code.empty()) return repo::product_id_by_code(db_, code);
        return repo::product_id_by_name(db_, row.cell("name"));
    }

    // Both references must outlive the reader, which lives only as long as one parse_product_file
    // call.
    db::Db& db_;
    const modules::ModuleSet& modules_;
    std::vector<repo::Unit> units_;
    // Lower-cased codes of the lines read so far; it must last for the whole file, so one reader
    // serves all its lines.
    std::set<std::string> codes_seen_;
};

// The live category of that cut name, or a new one placed after all others.
Result<std::int64_t> category_named(db::Db& db, const std::string& text, const std::string& at, std::int64_t user_id) {
    const std::string name = cut_name(text, text_limits::kCategoryName);
    // Searching by the cut name, the same one that is stored, lets a later line find the category
    // an earlier line has just inserted.
    if (auto id = TRY(repo::category_id_by_name(db, name))) return *id;
    repo::CategoryInput input;
    input.name = name;
    return repo::insert_category(db, input, at, user_id);
}

Result<std::int64_t> brand_named(db::Db& db, const std::string& text, const std::string& at) {
    const std::string name = cut_name(text, text_limits::kBrandName);
    if (auto id = TRY(repo::brand_id_by_name(db, name))) return *id;
    return repo::insert_brand(db, name, at);
}

}  // namespace

// Counts code points, not bytes, and moves over whole UTF-8 sequences, so a character is never
// split. The cut can leave a space at the end, hence the trim afterwards: "Öle X" cut to 4
// characters takes 5 bytes, "Öle ", and gives "Öle".
std::string cut_name(std::string_view text, std::size_t max_chars) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t end = 0;
    for (std::size_t n = 0; n < max_chars && end < length; ++n) U8_FWD_1(bytes, end, length);
    return text::trim(text.substr(0, static_cast<std::size_t>(end)));
}

Result<ProductImportPlan> parse_product_file(db::Db& db, const std::string& path, const modules::ModuleSet& modules) {
    TDM_REQUIRES_LOCK(db);
    ProductFileReader reader(db, modules, TRY(repo::list_active_units(db)));
    ProductImportPlan plan;
    // A line with an issue still returns success, so reading goes on and the plan gathers the
    // issues of the whole file. Only a real error from the reader stops the visit.
    TRY(visit_import_file(path, [&](const ImportRow& row) -> Result<void> {
        auto planned = TRY(reader.read(row, plan.issues));
        if (planned) plan.products.push_back(std::move(*planned));
        return {};
    }));
    return plan;
}

ImportPreview product_preview(const ProductImportPlan& plan) {
    ImportPreview preview;
    for (const auto& p : plan.products) ++(p.existingId ? preview.updated : preview.created);
    // Holds because a line yields one product or one issue, never both: 5 updates, 2 new products
    // and 3 issues make 10 rows.
    preview.rows = static_cast<std::int64_t>(plan.products.size() + plan.issues.size());
    preview.issues = plan.issues;
    return preview;
}

// Nothing is undone here on failure: products written before an error are left to the caller's
// transaction to roll back.
Result<ImportPreview> write_product_plan(db::Db& db, const ProductImportPlan& plan, const modules::ModuleSet& modules,
                                         const std::string& path, const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // Package prices and supplies are never rewritten by an import.
    const repo::ProductModules switches{modules.count(Module::tyre_specs) != 0,
                                        modules.count(Module::part_numbers) != 0, false};
    ImportPreview done;
    for (const auto& planned : plan.products) {
        repo::ProductData data = planned.data;
        // An empty cell is treated like a missing column, so the product keeps the category it was
        // loaded with. Brands work the same way.
        if (planned.categoryName && !planned.categoryName->empty()) {
            data.categoryId = TRY(category_named(db, *planned.categoryName, at, user_id));
        }
        if (planned.brandName && !planned.brandName->empty()) {
            data.brandId = TRY(brand_named(db, *planned.brandName, at));
        }
        if (planned.existingId) {
            // Must be read before the update, since the price history needs the old prices beside
            // the new ones.
            auto old = TRY(repo::load_product_detail(db, *planned.existingId));
            TRY(repo::update_product(db, *planned.existingId, data, switches, at, user_id));
            TRY(repo::record_price_change(db, old.variantId, &old.data, data, "import", at, user_id));
            ++done.updated;
        } else {
            // Checked again at the moment of writing, because the plan only shows what was stored
            // when the file was parsed.
            if (TRY(repo::product_code_taken(db, data.code, std::nullopt))) {
                return AppError::validation("errors.codeTaken");
            }
            auto made = TRY(repo::insert_product(db, data, switches, at, user_id));
            TRY(repo::record_price_change(db, made.defaultVariantId, nullptr, data, "import", at, user_id));
            ++done.created;
        }
    }
    done.rows = done.created + done.updated;
    // One entry covers the whole file and comes last, when the counts are final; if it fails, the
    // import fails with it.
    Json after{{"created", done.created}, {"file", path}, {"updated", done.updated}};
    TRY(audit::append_audit(db, audit::AuditRecord{at, user_id, "import", "product", std::nullopt, std::nullopt,
                                                   std::move(after), std::nullopt}));
    return done;
}

Result<ImportPreview> import_product_file(db::Db& db, const std::string& path, const std::string& at,
                                          std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // The switches are read once and handed to both steps, so the plan is written under the same
    // modules it was judged by.
    auto modules = TRY(modules::enabled_modules(db));
    auto plan = TRY(parse_product_file(db, path, modules));
    // Stands before the first write, so a single bad line keeps the whole file out.
    if (!plan.issues.empty()) return AppError::validation("errors.importHasErrors");
    return write_product_plan(db, plan, modules, path, at, user_id);
}

}  // namespace tdm::csv_io
