#include "db/repo/invoice/warranties.h"

namespace tdm::repo {

namespace {

constexpr const char* kFindWarranties =
    "SELECT w.id, COALESCE(p.name, it.description), s.serial, i.id, i.invoice_no, cu.name, cu.phone, w.starts_on, "
    "w.ends_on, w.status, w.notes "
    "FROM warranties w JOIN invoice_items it ON it.id = w.invoice_item_id JOIN invoices i ON i.id = it.invoice_id "
    "LEFT JOIN products p ON p.id = it.product_id LEFT JOIN serials s ON s.id = w.serial_id "
    "LEFT JOIN customers cu ON cu.id = w.customer_id "
    "WHERE i.deleted_at IS NULL AND (s.serial_key = ?1 OR i.invoice_no = ?2 COLLATE NOCASE "
    "OR (?3 <> '' AND cu.phone_key = ?3)) "
    "ORDER BY w.ends_on DESC LIMIT 100";

constexpr const char* kUpdateStatus =
    "UPDATE warranties SET status = ?2, notes = TRIM(notes || CASE WHEN ?3 <> '' THEN ' ' || ?3 ELSE '' END), "
    "updated_at = ?4 WHERE id = ?1";

}  // namespace

Result<std::vector<WarrantyRow>> find_warranties(db::Db& db, const WarrantyKeys& keys) {
    auto stmt = TRY(db.prepare(kFindWarranties));
    stmt.bind_all(keys.serialKey, keys.invoiceNo, keys.phoneKey);
    std::vector<WarrantyRow> rows;
    while (TRY(stmt.step())) {
        WarrantyRow row;
        row.id = stmt.get_int(0);
        row.product = stmt.get_text(1);
        row.serial = stmt.get_opt_text(2);
        row.invoiceId = stmt.get_int(3);
        row.invoiceNo = stmt.get_text(4);
        row.customer = stmt.get_opt_text(5);
        row.phone = stmt.get_opt_text(6);
        row.startsOn = stmt.get_text(7);
        row.endsOn = stmt.get_text(8);
        row.status = stmt.get_text(9);
        row.notes = stmt.get_text(10);
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<bool> update_warranty_status(db::Db& db, std::int64_t id, const std::string& status, const std::string& note,
                                    const std::string& now_text) {
    TRY(db.run(kUpdateStatus, id, status, note, now_text));
    return db.changes() > 0;
}

}  // namespace tdm::repo
