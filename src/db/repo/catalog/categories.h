// The catalogue's reference lists: units of measure, shop-wide unit conversions, product
// categories (two levels) and brands.
//
// Invariants the saving commands keep (the stores themselves check nothing):
//  1. Unit codes are unique ignoring ASCII case (the column's NOCASE collation and its unique
//     index); live brand names likewise (a partial unique index). Category names are unique
//     among live siblings only, and only by the saving command.
//  2. A category's parent is a live top-level category; a category with live sub-categories is
//     itself top-level. sort_order is given once, one above every earlier category's.
//  3. Shop-wide conversion rows (product_id NULL) join two different units, at most one row per
//     pair in either direction. Statements here never touch a product's own conversion rows.
//  4. Units are never deleted; categories and brands are soft-deleted; shop-wide conversions are
//     deleted outright.
//
// REQUIRES (all): connection locked (statements run in the caller's transaction when it has one).
// Database faults come back as the database error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// Units ------------------------------------------------------------------------------------------

// A unit as pickers show it.
struct Unit {
    std::int64_t id = 0;
    std::string code;
    std::string name;
    bool isFractional = false;
};
TDM_RECORD(Unit, id, code, name, isFractional)

// A unit as the units screen shows it; `products` counts live products stocked in it.
struct UnitRow {
    std::int64_t id = 0;
    std::string code;
    std::string name;
    bool isFractional = false;
    bool isActive = true;
    std::int64_t products = 0;
};
TDM_RECORD(UnitRow, id, code, name, isFractional, isActive, products)

// Active units by id (pickers, the product form, the product import).
Result<std::vector<Unit>> list_active_units(db::Db& db);
// Every unit with its product count: active ones first, each group by id.
Result<std::vector<UnitRow>> list_unit_rows(db::Db& db);
// The unit whose code equals `code` ignoring ASCII case.
Result<std::optional<std::int64_t>> unit_id_by_code(db::Db& db, std::string_view code);
Result<std::int64_t> insert_unit(db::Db& db, const std::string& code, const std::string& name, bool is_fractional,
                                 bool is_active, const std::string& at);
Result<void> update_unit(db::Db& db, std::int64_t id, const std::string& code, const std::string& name,
                         bool is_fractional, bool is_active, const std::string& at);
// A live product stocks or sells in the unit, or a live product's own conversion row names it.
Result<bool> unit_in_use(db::Db& db, std::int64_t unit_id);
// Some stock level of a product stocked in the unit (deleted products too) holds a part unit.
Result<bool> unit_has_part_stock(db::Db& db, std::int64_t unit_id);

// Shop-wide unit conversions --------------------------------------------------------------------

// 1 from = factorMilli / 1000 to.
struct ConversionRow {
    std::int64_t id = 0;
    std::int64_t fromUnitId = 0;
    std::string fromCode;
    std::int64_t toUnitId = 0;
    std::string toCode;
    std::int64_t factorMilli = 0;
};
TDM_DOCS(ConversionRow, "A shop-wide conversion: `1 from = factor_milli / 1000 to`.")
TDM_RECORD(ConversionRow, id, fromUnitId, fromCode, toUnitId, toCode, factorMilli)

struct ConversionInput {
    std::int64_t fromUnitId = 0;
    std::int64_t toUnitId = 0;
    std::int64_t factorMilli = 0;
};
TDM_RECORD(ConversionInput, fromUnitId, toUnitId, factorMilli)

// Every shop-wide row, by from code and then to code, ignoring ASCII case.
Result<std::vector<ConversionRow>> list_shop_conversions(db::Db& db);
// How many of the two ids name a stored unit (2 when both do and they differ).
Result<std::int64_t> count_units(db::Db& db, std::int64_t first, std::int64_t second);
// Another shop-wide row than `except` joins the two units, in either direction.
Result<bool> shop_conversion_pair_taken(db::Db& db, std::int64_t from, std::int64_t to,
                                        std::optional<std::int64_t> except);
Result<std::int64_t> insert_shop_conversion(db::Db& db, const ConversionInput& input, const std::string& at);
Result<void> update_shop_conversion(db::Db& db, std::int64_t id, const ConversionInput& input, const std::string& at);
Result<void> delete_shop_conversion(db::Db& db, std::int64_t id);

// Categories ------------------------------------------------------------------------------------

// Staff commission of a category's (or product's) sales: "inherit" is for products only.
enum class CommissionKind { inherit, none, fixed, percent };
TDM_ENUM(CommissionKind, inherit, none, fixed, percent)

// The stored text read leniently: "inherit", "fixed" and "percent" exactly, anything else "none".
CommissionKind commission_kind_from_text(std::string_view text);

struct Category {
    std::int64_t id = 0;
    std::optional<std::int64_t> parentId;
    std::string code;
    std::string name;
    std::string name2;
    std::string color;
    bool allowPurchase = false;
    CommissionKind commissionKind = CommissionKind::none;
    std::int64_t commissionValue = 0;  // paisa per unit ("fixed"), basis points of the margin ("percent")
    std::int64_t loyaltyPointsPer100Rupees = 1;
    std::int64_t sortOrder = 0;
    bool isActive = true;
    std::int64_t products = 0;  // live products of exactly this category
};
TDM_RECORD(Category, id, parentId, code, name, name2, color, allowPurchase, commissionKind, commissionValue,
           loyaltyPointsPer100Rupees, sortOrder, isActive, products)

struct CategoryInput {
    std::optional<std::int64_t> parentId;
    std::string code;
    std::string name;
    std::string name2;
    std::string color;
    bool allowPurchase = false;
    CommissionKind commissionKind = CommissionKind::none;
    std::int64_t commissionValue = 0;
    std::int64_t loyaltyPointsPer100Rupees = 1;
    bool isActive = true;
};
TDM_RECORD(CategoryInput, parentId, code, name, name2, color, allowPurchase, commissionKind, commissionValue,
           loyaltyPointsPer100Rupees, isActive)

// Every live category, by sort order and then name ignoring ASCII case (a flat list).
Result<std::vector<Category>> list_category_rows(db::Db& db);
// NotFound when no live category has the id.
Result<Category> get_category(db::Db& db, std::int64_t id);
Result<bool> category_has_children(db::Db& db, std::int64_t id);
// A live category of that name ignoring ASCII case, wherever it sits; which one when several
// share the name is not settled.
Result<std::optional<std::int64_t>> category_id_by_name(db::Db& db, std::string_view name);
// A live sibling (same parent, or top level when `parent_id` is none) other than `except` has the
// name, ignoring ASCII case.
Result<bool> category_name_taken(db::Db& db, std::string_view name, std::optional<std::int64_t> parent_id,
                                 std::optional<std::int64_t> except);
// REQUIRES: `input` passed the saving command's checks. Places the category after every earlier
// one (deleted ones included) and answers its id. Writes no audit entry.
Result<std::int64_t> insert_category(db::Db& db, const CategoryInput& input, const std::string& at,
                                     std::int64_t user_id);
// REQUIRES: as insert_category. Changes a live category; its position and creation stay.
Result<void> update_category(db::Db& db, std::int64_t id, const CategoryInput& input, const std::string& at,
                             std::int64_t user_id);

// Brands ----------------------------------------------------------------------------------------

struct Brand {
    std::int64_t id = 0;
    std::string name;
    bool isActive = true;
    std::int64_t products = 0;  // live products carrying the brand
};
TDM_RECORD(Brand, id, name, isActive, products)

// Every live brand by name ignoring ASCII case, switched-off ones included.
Result<std::vector<Brand>> list_brand_rows(db::Db& db);
Result<std::optional<std::int64_t>> brand_id_by_name(db::Db& db, std::string_view name);
// A new active brand; answers its id. Writes no audit entry.
Result<std::int64_t> insert_brand(db::Db& db, const std::string& name, const std::string& at);
// NotFound when no live brand has the id.
Result<void> update_brand(db::Db& db, std::int64_t id, const std::string& name, bool is_active, const std::string& at);

}  // namespace tdm::repo
