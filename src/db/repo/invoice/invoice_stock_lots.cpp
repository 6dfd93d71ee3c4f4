/*
 * Runs the small statements behind a sale's lot records, one call to a statement, and opens no
 * transaction itself. serial_in_stock yields the serial id that insert_invoice_item_lot can store
 * on a lot, and invoice_line_serial_ids reads such ids back from the lots alone. Package supplies
 * and their cost are plain lookups that write nothing. No statement here changes a serial's
 * status, so finding or storing a serial does not take it out of stock.
 */
#include "db/repo/invoice/invoice_stock_lots.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {
namespace {

// If several in-stock rows share the key, the lowest id wins. Asking again before that serial's
// status changes gives the same id, so two units need the first one marked in between.
constexpr const char* kSerialInStock =
    "SELECT id FROM serials WHERE variant_id = ?1 AND serial_key = ?2 AND status = 'in_stock' "
    "AND warehouse_id = ?3 ORDER BY id LIMIT 1";
constexpr const char* kInsertLot =
    "INSERT INTO invoice_item_lots (uuid, invoice_item_id, batch_id, serial_id, qty_milli, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)";
constexpr const char* kPackageSupplies =
    "SELECT supply_variant_id, qty_milli FROM package_supplies WHERE product_id = ?1 ORDER BY supply_variant_id";
constexpr const char* kVariantCost = "SELECT cost_paisa FROM product_variants WHERE id = ?1";
constexpr const char* kLineSerials =
    "SELECT serial_id FROM invoice_item_lots WHERE invoice_item_id = ?1 AND serial_id IS NOT NULL ORDER BY id";

}  // namespace

Result<std::optional<std::int64_t>> serial_in_stock(db::Db& db, std::int64_t variant_id, const std::string& serial_key,
                                                    std::int64_t warehouse_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kSerialInStock, variant_id, serial_key, warehouse_id);
}

Result<void> insert_invoice_item_lot(db::Db& db, const std::string& uuid, std::int64_t invoice_item_id,
                                     std::optional<std::int64_t> batch_id, std::optional<std::int64_t> serial_id,
                                     std::int64_t qty_milli, const std::string& now_text) {
    // The rule that a lot names a serial or a batch but not both is not checked here; both ids are
    // bound as given.
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertLot, uuid, invoice_item_id, batch_id, serial_id, qty_milli, now_text);
}

Result<std::vector<PackageSupplyUse>> package_supplies(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kPackageSupplies));
    stmt.bind_all(product_id);
    // A product with no supplies gives an empty list, not an error.
    std::vector<PackageSupplyUse> supplies;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        PackageSupplyUse s;
        s.variantId = r.integer();
        s.qtyMilli = r.integer();
        TRY(r.done("package_supplies"));
        supplies.push_back(s);
    }
    return supplies;
}

Result<std::optional<std::int64_t>> supply_variant_cost_paisa(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kVariantCost, variant_id);
}

Result<std::vector<std::int64_t>> invoice_line_serial_ids(db::Db& db, std::int64_t invoice_item_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kLineSerials));
    stmt.bind_all(invoice_item_id);
    return db::integer_column(stmt, "invoice line serials");
}

}  // namespace tdm::repo
