/*
 * Looks serials up by variant and key, by id, or by the invoice or order they belong to, and
 * writes their place and status. Operations usually start from a key, get the row's id from one of
 * the look-ups and pass that id to a write. The writes do not check the serial's present status,
 * so the caller has to decide beforehand whether a change is allowed.
 */
#include "db/repo/stock/stock_serials.h"

#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

using db::RowReader;

constexpr std::string_view kFind =
    "SELECT id, status, warehouse_id FROM serials WHERE variant_id = ?1 AND serial_key = ?2";
// The status is fixed in the statement, so a new serial can only start in stock, and ?6 fills both
// timestamps.
constexpr std::string_view kInsert =
    "INSERT INTO serials (uuid, variant_id, serial, serial_key, warehouse_id, status, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, 'in_stock', ?6, ?6)";
constexpr std::string_view kFindStatus = "SELECT id, status FROM serials WHERE variant_id = ?1 AND serial_key = ?2";
constexpr std::string_view kInStockAt =
    "SELECT id FROM serials WHERE variant_id = ?1 AND serial_key = ?2 AND status = 'in_stock' AND warehouse_id = ?3";
constexpr std::string_view kSerialText = "SELECT serial FROM serials WHERE id = ?1";
constexpr std::string_view kToWarehouse = "UPDATE serials SET warehouse_id = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view kStatus = "SELECT status FROM serials WHERE id = ?1";
// Goes through the invoice's lots, not the serial's own invoice_item_id, so a serial whose sale
// link was since cleared is still listed. DISTINCT covers a serial that stands in more than one
// lot.
constexpr std::string_view kOfInvoice =
    "SELECT DISTINCT l.serial_id FROM invoice_item_lots l JOIN invoice_items i ON i.id = l.invoice_item_id "
    "WHERE i.invoice_id = ?1 AND l.serial_id IS NOT NULL ORDER BY l.serial_id";
// Relies on the link held by the serial itself, unlike the invoice query above, so a serial moved
// to another order item is listed under that order only.
constexpr std::string_view kOfOrder =
    "SELECT id FROM serials WHERE purchase_order_item_id IN (SELECT id FROM purchase_order_items WHERE po_id = ?1) "
    "ORDER BY id";
// For warehouse and order item NULL means keep, so this statement can replace them but not empty
// them. The sale link also has to be cleared at times, which NULL alone could not express, so ?5
// picks the case: 1 writes ?6, 2 writes NULL, anything else keeps the stored link.
constexpr std::string_view kWriteStatus =
    "UPDATE serials SET status = ?2, warehouse_id = COALESCE(?3, warehouse_id), "
    "purchase_order_item_id = COALESCE(?4, purchase_order_item_id), "
    "invoice_item_id = CASE ?5 WHEN 1 THEN ?6 WHEN 2 THEN NULL ELSE invoice_item_id END, updated_at = ?7 WHERE id = ?1";

}  // namespace

Result<std::optional<SerialState>> find_variant_serial(db::Db& db, std::int64_t variant_id,
                                                       const std::string& serial_key) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kFind));
    st.bind_all(variant_id, serial_key);
    if (!TRY(st.step())) return std::optional<SerialState>();
    RowReader r(st);
    SerialState serial;
    serial.id = r.integer();
    serial.status = r.text();
    serial.warehouse_id = r.opt_integer();
    TRY(r.done("serials"));
    return std::optional<SerialState>(std::move(serial));
}

Result<std::optional<SerialStatus>> find_variant_serial_status(db::Db& db, std::int64_t variant_id,
                                                               const std::string& serial_key) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kFindStatus));
    st.bind_all(variant_id, serial_key);
    if (!TRY(st.step())) return std::optional<SerialStatus>();
    RowReader r(st);
    SerialStatus serial;
    serial.id = r.integer();
    serial.status = r.text();
    TRY(r.done("serials"));
    return std::optional<SerialStatus>(std::move(serial));
}

// Sold serials and those in another warehouse give the same empty answer as an unknown key; use
// find_variant_serial to tell these apart.
Result<std::optional<std::int64_t>> serial_in_stock_at(db::Db& db, std::int64_t variant_id,
                                                       const std::string& serial_key, std::int64_t warehouse_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kInStockAt, variant_id, serial_key, warehouse_id);
}

Result<std::string> load_serial_text(db::Db& db, std::int64_t serial_id) {
    TDM_REQUIRES_LOCK(db);
    auto text = TRY(db.query_text(kSerialText, serial_id));
    if (!text) return AppError::database("no serials row " + std::to_string(serial_id));
    return *text;
}

Result<std::int64_t> insert_serial_in_stock(db::Db& db, const std::string& uuid, std::int64_t variant_id,
                                            const std::string& serial, const std::string& serial_key,
                                            std::int64_t warehouse_id, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsert, uuid, variant_id, serial, serial_key, warehouse_id, at));
    // Holds the id of the connection's latest insert, so it must be read before any other insert
    // runs.
    return db.last_insert_id();
}

// Changes the serial row alone; stock levels and the movement log are not touched here.
Result<void> move_serial_to_warehouse(db::Db& db, std::int64_t serial_id, std::int64_t warehouse_id,
                                      const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kToWarehouse, serial_id, warehouse_id, at);
}

Result<std::optional<std::string>> serial_status(db::Db& db, std::int64_t serial_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kStatus, serial_id);
}

Result<std::vector<std::int64_t>> serials_of_invoice(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kOfInvoice));
    st.bind_all(invoice_id);
    return db::integer_column(st, "serials of invoice");
}

Result<std::vector<std::int64_t>> serials_of_order(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kOfOrder));
    st.bind_all(po_id);
    return db::integer_column(st, "serials of order");
}

Result<void> write_serial_status(db::Db& db, std::int64_t serial_id, const SerialStatusWrite& change) {
    TDM_REQUIRES_LOCK(db);
    // These numbers must agree with the CASE in kWriteStatus. For example, clear becomes 2 and
    // empties the link whatever invoiceItemId holds, while keep becomes 0 and falls to the ELSE
    // branch. With set, an empty invoiceItemId would store NULL, so fill it in.
    const std::int64_t sale = change.sale == SaleLink::set ? 1 : change.sale == SaleLink::clear ? 2 : 0;
    return db.run(kWriteStatus, serial_id, change.status, change.warehouseId, change.purchaseOrderItemId, sale,
                  change.invoiceItemId, change.at);
}

}  // namespace tdm::repo
