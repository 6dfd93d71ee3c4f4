/*
 * Stores units, shop-wide unit conversions, categories and brands: each public function that takes
 * the connection checks its lock, then runs statements defined at the top. The checks for a taken
 * name, a taken pair or a unit in use just answer; the inserts and updates do not call them, so a
 * caller asks first and writes under the same lock. Lists map columns by position and give up at
 * the first row that fails to read.
 */
#include "db/repo/catalog/categories.h"

#include "core/instant.h"
#include "db/contracts.h"
#include "db/row_reader.h"
#include "util/ulid.h"

namespace tdm::repo {

namespace {

// Units
constexpr std::string_view kActiveUnits =
    "SELECT id, code, name, is_fractional FROM units WHERE is_active = 1 ORDER BY id";
// The count covers products whose own unit this is; a unit used just as a sale unit or in a
// product's conversion shows 0 here and yet is in use for unit_in_use.
constexpr std::string_view kUnitRows =
    "SELECT u.id, u.code, u.name, u.is_fractional, u.is_active, "
    "(SELECT COUNT(*) FROM products p WHERE p.unit_id = u.id AND p.deleted_at IS NULL) "
    "FROM units u ORDER BY u.is_active DESC, u.id";
// Switched-off units are found too, so a match may be an inactive unit.
constexpr std::string_view kUnitByCode = "SELECT id FROM units WHERE code = ?1";
constexpr std::string_view kInsertUnit =
    "INSERT INTO units (uuid, code, name, is_fractional, is_active, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)";
constexpr std::string_view kUpdateUnit =
    "UPDATE units SET code = ?2, name = ?3, is_fractional = ?4, is_active = ?5, updated_at = ?6 WHERE id = ?1";
// Purchase units, shop-wide rows and deleted products do not hold a unit on.
constexpr std::string_view kUnitInUse =
    "SELECT EXISTS(SELECT 1 FROM products WHERE deleted_at IS NULL AND (unit_id = ?1 OR sale_unit_id = ?1)) "
    "OR EXISTS(SELECT 1 FROM unit_conversions c JOIN products p ON p.id = c.product_id "
    "WHERE p.deleted_at IS NULL AND (c.from_unit_id = ?1 OR c.to_unit_id = ?1))";
// Stock of deleted products and variants counts too: the quantities still exist.
constexpr std::string_view kUnitHasPartStock =
    "SELECT EXISTS(SELECT 1 FROM stock_levels s JOIN product_variants v ON v.id = s.variant_id "
    "JOIN products p ON p.id = v.product_id WHERE p.unit_id = ?1 AND s.qty_milli % 1000 <> 0)";

// Shop-wide conversions
constexpr std::string_view kShopConversions =
    "SELECT c.id, c.from_unit_id, f.code, c.to_unit_id, t.code, c.factor_milli "
    "FROM unit_conversions c JOIN units f ON f.id = c.from_unit_id JOIN units t ON t.id = c.to_unit_id "
    "WHERE c.product_id IS NULL ORDER BY f.code COLLATE NOCASE, t.code COLLATE NOCASE";
// One unit given twice matches one row: (3, 3) gives 1, while (3, 4) gives 2 when both exist, so 2
// means two different known units.
constexpr std::string_view kCountUnits = "SELECT COUNT(*) FROM units WHERE id IN (?1, ?2)";
// A pair is taken in either direction: with 5 to 7 stored, asking for 7 to 5 also answers true. ?3
// leaves out the row being edited; when it is NULL, id <> NULL would match nothing, so COALESCE
// turns it into 0, an id SQLite does not hand out by itself.
constexpr std::string_view kPairTaken =
    "SELECT EXISTS(SELECT 1 FROM unit_conversions WHERE product_id IS NULL AND id <> COALESCE(?3, 0) "
    "AND ((from_unit_id = ?1 AND to_unit_id = ?2) OR (from_unit_id = ?2 AND to_unit_id = ?1)))";
constexpr std::string_view kInsertConversion =
    "INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at) "
    "VALUES (?1, NULL, ?2, ?3, ?4, ?5, ?5)";
// The product_id test keeps a product's own conversion from being changed as a shop-wide one, even
// when its id is passed.
constexpr std::string_view kUpdateConversion =
    "UPDATE unit_conversions SET from_unit_id = ?2, to_unit_id = ?3, factor_milli = ?4, updated_at = ?5 "
    "WHERE id = ?1 AND product_id IS NULL";
constexpr std::string_view kDeleteConversion = "DELETE FROM unit_conversions WHERE id = ?1 AND product_id IS NULL";

// Categories
constexpr std::string_view kCategoryRows =
    "SELECT c.id, c.parent_id, c.code, c.name, c.name_2, c.color, c.allow_purchase, c.commission_kind, "
    "c.commission_value, c.loyalty_points_per_100_rupees, c.sort_order, c.is_active, "
    "(SELECT COUNT(*) FROM products p WHERE p.category_id = c.id AND p.deleted_at IS NULL) AS products "
    "FROM categories c WHERE c.deleted_at IS NULL ORDER BY c.sort_order, c.name COLLATE NOCASE, c.id";
// Same columns in the same order as kCategoryRows, because read_category reads both by position; a
// column added to one must be added to the other and to the reader.
constexpr std::string_view kCategoryById =
    "SELECT c.id, c.parent_id, c.code, c.name, c.name_2, c.color, c.allow_purchase, c.commission_kind, "
    "c.commission_value, c.loyalty_points_per_100_rupees, c.sort_order, c.is_active, "
    "(SELECT COUNT(*) FROM products p WHERE p.category_id = c.id AND p.deleted_at IS NULL) AS products "
    "FROM categories c WHERE c.deleted_at IS NULL AND c.id = ?1";
constexpr std::string_view kCategoryHasChildren =
    "SELECT EXISTS(SELECT 1 FROM categories WHERE parent_id = ?1 AND deleted_at IS NULL)";
// Searches the whole tree, while kCategoryNameTaken looks under one parent; when the name stands
// under two parents, nothing here fixes which id is found. NOCASE folds ASCII letters only.
constexpr std::string_view kCategoryByName =
    "SELECT id FROM categories WHERE name = ?1 COLLATE NOCASE AND deleted_at IS NULL";
// NULL = NULL is not true in SQL, so top-level categories compare through 0: two NULL parents
// become 0 = 0 and their names can clash, while NULL against parent 4 is 0 = 4 and they cannot.
constexpr std::string_view kCategoryNameTaken =
    "SELECT EXISTS(SELECT 1 FROM categories WHERE name = ?1 COLLATE NOCASE AND deleted_at IS NULL "
    "AND COALESCE(parent_id, 0) = COALESCE(?2, 0) AND id <> COALESCE(?3, 0))";
// Deleted categories count: a new category always sorts after every earlier one.
constexpr std::string_view kNextCategorySort = "SELECT COALESCE(MAX(sort_order), 0) + 1 FROM categories";
constexpr std::string_view kInsertCategory =
    "INSERT INTO categories (uuid, parent_id, code, name, name_2, color, allow_purchase, commission_kind, "
    "commission_value, loyalty_points_per_100_rupees, sort_order, is_active, created_at, updated_at, created_by, "
    "updated_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?13, ?14, ?14)";
// sort_order is left out, so an edited category keeps its stored place in the list.
constexpr std::string_view kUpdateCategory =
    "UPDATE categories SET parent_id = ?2, code = ?3, name = ?4, name_2 = ?5, color = ?6, allow_purchase = ?7, "
    "commission_kind = ?8, commission_value = ?9, loyalty_points_per_100_rupees = ?10, is_active = ?11, "
    "updated_at = ?12, updated_by = ?13 WHERE id = ?1 AND deleted_at IS NULL";

// Brands
constexpr std::string_view kBrandRows =
    "SELECT b.id, b.name, b.is_active, "
    "(SELECT COUNT(*) FROM products p WHERE p.brand_id = b.id AND p.deleted_at IS NULL) "
    "FROM brands b WHERE b.deleted_at IS NULL ORDER BY b.name COLLATE NOCASE, b.id";
constexpr std::string_view kBrandByName = "SELECT id FROM brands WHERE name = ?1 COLLATE NOCASE AND deleted_at IS NULL";
constexpr std::string_view kInsertBrand =
    "INSERT INTO brands (uuid, name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)";
constexpr std::string_view kUpdateBrand =
    "UPDATE brands SET name = ?2, is_active = ?3, updated_at = ?4 WHERE id = ?1 AND deleted_at IS NULL";

// A new row's uuid, its time part taken from the instant text of the write.

Result<bool> query_bool(db::Db& db, std::string_view sql, std::int64_t id) {
    auto v = TRY(db.query_int(sql, id));
    // The statements passed here are EXISTS tests, which yield 0 or 1 in one row, so the fallback
    // 0 just unwraps the optional.
    return v.value_or(0) != 0;
}

Result<Category> read_category(const db::Stmt& s) {
    db::RowReader r(s);
    // Braces evaluate their items from left to right, which a call in parentheses would not
    // promise, so each read takes its column in SELECT order. The thirteen reads end with the
    // product count.
    Category category{r.integer(), r.opt_integer(), r.text(),    r.text(),
                      r.text(),    r.text(),        r.flag(),    commission_kind_from_text(r.text()),
                      r.integer(), r.integer(),     r.integer(), r.flag(),
                      r.integer()};
    TRY(r.done("categories"));
    return category;
}

}  // namespace

// Units ------------------------------------------------------------------------------------------

Result<std::vector<Unit>> list_active_units(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kActiveUnits));
    std::vector<Unit> out;
    while (TRY(s.step())) {
        db::RowReader r(s);
        out.push_back({r.integer(), r.text(), r.text(), r.flag()});
        // Asked once per row after its last column; a refusal returns the error and drops the rows
        // collected so far.
        TRY(r.done("units"));
    }
    return out;
}

Result<std::vector<UnitRow>> list_unit_rows(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kUnitRows));
    std::vector<UnitRow> out;
    while (TRY(s.step())) {
        db::RowReader r(s);
        // The two flags are is_fractional and then is_active; swapping them in the statement would
        // still compile.
        out.push_back({r.integer(), r.text(), r.text(), r.flag(), r.flag(), r.integer()});
        TRY(r.done("units"));
    }
    return out;
}

Result<std::optional<std::int64_t>> unit_id_by_code(db::Db& db, std::string_view code) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kUnitByCode, code);
}

Result<std::int64_t> insert_unit(db::Db& db, const std::string& code, const std::string& name, bool is_fractional,
                                 bool is_active, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertUnit, new_ulid_at(at), code, name, is_fractional, is_active, at));
    // Must follow the insert directly: another insert on this connection would replace the id.
    return db.last_insert_id();
}

Result<void> update_unit(db::Db& db, std::int64_t id, const std::string& code, const std::string& name,
                         bool is_fractional, bool is_active, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpdateUnit, id, code, name, is_fractional, is_active, at);
}

Result<bool> unit_in_use(db::Db& db, std::int64_t unit_id) {
    TDM_REQUIRES_LOCK(db);
    // The statement's inner join drops shop-wide conversions, because their NULL product_id
    // matches no product.
    return query_bool(db, kUnitInUse, unit_id);
}

Result<bool> unit_has_part_stock(db::Db& db, std::int64_t unit_id) {
    TDM_REQUIRES_LOCK(db);
    // The test looks at the remainder by 1000: a level of 2500 leaves 500 and counts as part
    // stock, 3000 leaves 0 and does not. A negative level counts as well, since -1500 leaves -500.
    return query_bool(db, kUnitHasPartStock, unit_id);
}

// Shop-wide conversions --------------------------------------------------------------------------

Result<std::vector<ConversionRow>> list_shop_conversions(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kShopConversions));
    std::vector<ConversionRow> out;
    while (TRY(s.step())) {
        db::RowReader r(s);
        out.push_back({r.integer(), r.integer(), r.text(), r.integer(), r.text(), r.integer()});
        TRY(r.done("unit_conversions"));
    }
    return out;
}

Result<std::int64_t> count_units(db::Db& db, std::int64_t first, std::int64_t second) {
    TDM_REQUIRES_LOCK(db);
    auto n = TRY(db.query_int(kCountUnits, first, second));
    return n.value_or(0);
}

Result<bool> shop_conversion_pair_taken(db::Db& db, std::int64_t from, std::int64_t to,
                                        std::optional<std::int64_t> except) {
    TDM_REQUIRES_LOCK(db);
    auto v = TRY(db.query_int(kPairTaken, from, to, except));
    return v.value_or(0) != 0;
}

Result<std::int64_t> insert_shop_conversion(db::Db& db, const ConversionInput& input, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertConversion, new_ulid_at(at), input.fromUnitId, input.toUnitId, input.factorMilli, at));
    return db.last_insert_id();
}

Result<void> update_shop_conversion(db::Db& db, std::int64_t id, const ConversionInput& input, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpdateConversion, id, input.fromUnitId, input.toUnitId, input.factorMilli, at);
}

Result<void> delete_shop_conversion(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kDeleteConversion, id);
}

// Categories -------------------------------------------------------------------------------------

CommissionKind commission_kind_from_text(std::string_view text) {
    if (text == "inherit") return CommissionKind::inherit;
    if (text == "fixed") return CommissionKind::fixed;
    if (text == "percent") return CommissionKind::percent;
    // Unknown or empty text reads as none, so one odd row does not stop the list from loading. A
    // kind added to the enum needs its line here too, or it would read back as none.
    return CommissionKind::none;
}

Result<std::vector<Category>> list_category_rows(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kCategoryRows));
    std::vector<Category> out;
    while (TRY(s.step())) out.push_back(TRY(read_category(s)));
    return out;
}

Result<Category> get_category(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kCategoryById));
    s.bind_all(id);
    // A deleted category gives NotFound as well, since the statement filters it out.
    if (!TRY(s.step())) return AppError::not_found();
    return read_category(s);
}

Result<bool> category_has_children(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    return query_bool(db, kCategoryHasChildren, id);
}

Result<std::optional<std::int64_t>> category_id_by_name(db::Db& db, std::string_view name) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kCategoryByName, name);
}

Result<bool> category_name_taken(db::Db& db, std::string_view name, std::optional<std::int64_t> parent_id,
                                 std::optional<std::int64_t> except) {
    TDM_REQUIRES_LOCK(db);
    // Renaming category 4 passes 4 as except, so its own present name does not count as taken;
    // with nothing passed, the name is compared with all live categories under that parent.
    auto v = TRY(db.query_int(kCategoryNameTaken, name, parent_id, except));
    return v.value_or(0) != 0;
}

Result<std::int64_t> insert_category(db::Db& db, const CategoryInput& in, const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    // With a highest sort_order of 7 the new category gets 8; in an empty table MAX is NULL and it
    // gets 1. The lock must stay held from this read to the insert, or two new categories could
    // get the same number.
    auto sort = TRY(db.query_int(kNextCategorySort));
    TRY(db.run(kInsertCategory, new_ulid_at(at), in.parentId, in.code, in.name, in.name2, in.color, in.allowPurchase,
               to_text(in.commissionKind), in.commissionValue, in.loyaltyPointsPer100Rupees, sort.value_or(1),
               in.isActive, at, user_id));
    return db.last_insert_id();
}

Result<void> update_category(db::Db& db, std::int64_t id, const CategoryInput& in, const std::string& at,
                             std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpdateCategory, id, in.parentId, in.code, in.name, in.name2, in.color, in.allowPurchase,
                  to_text(in.commissionKind), in.commissionValue, in.loyaltyPointsPer100Rupees, in.isActive, at,
                  user_id);
}

// Brands -----------------------------------------------------------------------------------------

Result<std::vector<Brand>> list_brand_rows(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kBrandRows));
    std::vector<Brand> out;
    while (TRY(s.step())) {
        db::RowReader r(s);
        out.push_back({r.integer(), r.text(), r.flag(), r.integer()});
        TRY(r.done("brands"));
    }
    return out;
}

Result<std::optional<std::int64_t>> brand_id_by_name(db::Db& db, std::string_view name) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kBrandByName, name);
}

Result<std::int64_t> insert_brand(db::Db& db, const std::string& name, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertBrand, new_ulid_at(at), name, at));
    return db.last_insert_id();
}

Result<void> update_brand(db::Db& db, std::int64_t id, const std::string& name, bool is_active, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kUpdateBrand, id, name, is_active, at));
    // SQLite reports success for an UPDATE that matches no row, so the change count is what
    // reveals an unknown or deleted brand. Saving the same values again still counts as 1, because
    // matched rows are counted.
    if (db.changes() == 0) return AppError::not_found();
    return {};
}

}  // namespace tdm::repo
