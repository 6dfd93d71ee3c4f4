/*
 * Finds, adds and updates warranty rows, each with one fixed statement on the caller's locked
 * connection. The search reads each warranty together with its sold line, invoice, product, serial
 * and customer; the two writes touch only the warranties table. The caller supplies the ready-made
 * keys, dates, uuid and time text, as nothing here derives or checks them.
 */
#include "db/repo/invoice/warranties.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// The LEFT JOINs keep warranties without a product, serial or customer; the product name then
// falls back to the line's description. Without a serial the serial test is NULL, so such a row
// can still match by invoice number or phone. The test on ?3 stops an empty phone key from
// matching customers whose stored key is empty.
constexpr const char* kFindWarranties =
    "SELECT w.id, COALESCE(p.name, it.description), s.serial, i.id, i.invoice_no, cu.name, cu.phone, w.starts_on, "
    "w.ends_on, w.status, w.notes "
    "FROM warranties w JOIN invoice_items it ON it.id = w.invoice_item_id JOIN invoices i ON i.id = it.invoice_id "
    "LEFT JOIN products p ON p.id = it.product_id LEFT JOIN serials s ON s.id = w.serial_id "
    "LEFT JOIN customers cu ON cu.id = w.customer_id "
    "WHERE i.deleted_at IS NULL AND (s.serial_key = ?1 OR i.invoice_no = ?2 COLLATE NOCASE "
    "OR (?3 <> '' AND cu.phone_key = ?3)) "
    "ORDER BY w.ends_on DESC LIMIT 100";

// Status and notes are not listed, so a new row takes their column defaults. ?7 fills both time
// columns.
constexpr const char* kInsertWarranty =
    "INSERT INTO warranties (uuid, serial_id, invoice_item_id, customer_id, starts_on, ends_on, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)";

// The space is added only with a note: 'called' plus 'replaced' gives 'called replaced'. With
// empty notes the text is ' replaced' and TRIM drops the space.
constexpr const char* kUpdateStatus =
    "UPDATE warranties SET status = ?2, notes = TRIM(notes || CASE WHEN ?3 <> '' THEN ' ' || ?3 ELSE '' END), "
    "updated_at = ?4 WHERE id = ?1";

}  // namespace

Result<std::vector<WarrantyRow>> find_warranties(db::Db& db, const WarrantyKeys& keys) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kFindWarranties));
    stmt.bind_all(keys.serialKey, keys.invoiceNo, keys.phoneKey);
    std::vector<WarrantyRow> rows;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        WarrantyRow row;
        row.id = r.integer();
        row.product = r.text();
        row.serial = r.opt_text();
        row.invoiceId = r.integer();
        row.invoiceNo = r.text();
        row.customer = r.opt_text();
        row.phone = r.opt_text();
        row.startsOn = r.text();
        row.endsOn = r.text();
        row.status = r.text();
        row.notes = r.text();
        // Checked before the row is added, so a row that fails to read ends the search with an
        // error.
        TRY(r.done("warranties"));
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<void> insert_warranty(db::Db& db, const std::string& uuid, std::optional<std::int64_t> serial_id,
                             std::int64_t invoice_item_id, std::optional<std::int64_t> customer_id,
                             const std::string& starts_on, const std::string& ends_on, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertWarranty, uuid, serial_id, invoice_item_id, customer_id, starts_on, ends_on, now_text);
}

Result<bool> update_warranty_status(db::Db& db, std::int64_t id, const std::string& status, const std::string& note,
                                    const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kUpdateStatus, id, status, note, now_text));
    // Counts the rows matched by the UPDATE just run, so writing the same status again still
    // answers true. Another write between the two lines would change the answer.
    return db.changes() > 0;
}

}  // namespace tdm::repo
