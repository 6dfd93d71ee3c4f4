/*
 * Runs fixed SELECTs over conversions, units, products and variants and turns their rows into
 * plain values. Each function requires the connection lock, runs one statement and hands a
 * database error on to the caller. The functions that build structs or lists read the columns in
 * SELECT order through a fresh RowReader and call done() before returning, so a changed column
 * list needs its reader changed with it. A failing step or row ends the call with the error, not
 * with a partial list.
 */
#include "db/repo/stock/unit_conversions.h"

#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

using db::RowReader;

// IS NULL yields 0 for a product's own rows and 1 for the shop-wide ones, so ascending order puts
// the product's own first.
constexpr std::string_view kLoadConversions =
    "SELECT from_unit_id, to_unit_id, factor_milli FROM unit_conversions "
    "WHERE product_id = ?1 OR product_id IS NULL ORDER BY product_id IS NULL, id";
// Shop-wide rows hold a NULL product_id, which no equality matches, so they stay out of this list.
constexpr std::string_view kProductPacks =
    "SELECT from_unit_id, factor_milli, sellable, sale_price_paisa FROM unit_conversions "
    "WHERE product_id = ?1 AND to_unit_id = ?2 ORDER BY factor_milli, id";
constexpr std::string_view kUnitInfo = "SELECT code, name, is_fractional FROM units WHERE id = ?1";
constexpr std::string_view kProductBaseUnit = "SELECT unit_id FROM products WHERE id = ?1";
// The join is there for deleted_at: a deleted product yields no row and so no price.
constexpr std::string_view kMainVariantPrice =
    "SELECT v.retail_price_paisa FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE p.id = ?1 AND v.is_default = 1 AND p.deleted_at IS NULL";
constexpr std::string_view kActiveUnitIds = "SELECT id FROM units WHERE is_active = 1 ORDER BY id";

}  // namespace

Result<std::vector<ConversionEdge>> conversion_edges(db::Db& db, std::optional<std::int64_t> product_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kLoadConversions));
    // No product has id -1, so only the shop-wide rows match.
    st.bind_all(product_id.value_or(-1));
    std::vector<ConversionEdge> edges;
    while (TRY(st.step())) {
        RowReader r(st);
        ConversionEdge edge;
        edge.fromUnitId = r.integer();
        edge.toUnitId = r.integer();
        edge.factorMilli = r.integer();
        TRY(r.done("unit_conversions"));
        edges.push_back(edge);
    }
    return edges;
}

Result<std::vector<PackUnit>> product_pack_rows(db::Db& db, std::int64_t product_id, std::int64_t base_unit_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kProductPacks));
    st.bind_all(product_id, base_unit_id);
    std::vector<PackUnit> packs;
    while (TRY(st.step())) {
        RowReader r(st);
        PackUnit pack;
        pack.unitId = r.integer();
        // A factor of 12000 means that one pack holds 12 base units.
        pack.factorMilli = r.integer();
        pack.sellable = r.flag();
        // NULL is a normal value here, meaning no price of its own; integer() would make done()
        // fail the row.
        pack.salePricePaisa = r.opt_integer();
        TRY(r.done("unit_conversions"));
        packs.push_back(pack);
    }
    return packs;
}

Result<std::optional<UnitInfo>> find_unit_info(db::Db& db, std::int64_t unit_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kUnitInfo));
    st.bind_all(unit_id);
    // No row is an ordinary answer, kept apart from a database error, which TRY returns.
    if (!TRY(st.step())) return std::optional<UnitInfo>();
    RowReader r(st);
    UnitInfo info;
    info.code = r.text();
    info.name = r.text();
    info.isFractional = r.flag();
    TRY(r.done("units"));
    return std::optional<UnitInfo>(std::move(info));
}

Result<std::optional<std::int64_t>> product_base_unit(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kProductBaseUnit, product_id);
}

Result<std::optional<std::int64_t>> main_variant_retail_price(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kMainVariantPrice, product_id);
}

Result<std::vector<std::int64_t>> active_unit_ids(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kActiveUnitIds));
    std::vector<std::int64_t> ids;
    while (TRY(st.step())) {
        RowReader r(st);
        ids.push_back(r.integer());
        TRY(r.done("units"));
    }
    return ids;
}

}  // namespace tdm::repo
