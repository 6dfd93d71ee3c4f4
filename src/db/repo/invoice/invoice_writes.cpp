/*
 * Writes an invoice's rows from plain value structs, one statement to a call, and adds up or
 * checks no amounts. Parameters are bound by position, so each bind_all must list its values in
 * the order of the ?n numbers in its statement. A new invoice starts with insert_invoice, whose
 * returned id the lines, payments and staff then carry. An edit keeps the invoices row and
 * replaces what hangs from it: commissions and reminders are detached first, then the old lines,
 * payments and staff are deleted, then new ones are inserted. A failure in any call is returned at
 * once, and undoing the earlier ones is left to the caller's transaction.
 */
#include "db/repo/invoice/invoice_writes.h"

#include "db/contracts.h"

namespace tdm::repo {
namespace {

// COALESCE matters when no invoice is excepted: id <> NULL is never true in SQL, so without it
// every number would look free. With a number held by live invoice 7, excepting 7 gives 0, while
// excepting 9 or nothing gives 1. Deleted invoices do not hold their number.
constexpr const char* kGstNumberTaken =
    "SELECT EXISTS(SELECT 1 FROM invoices WHERE gst_invoice_no = ?1 AND deleted_at IS NULL "
    "AND id <> COALESCE(?2, 0))";

// The identity columns and every column update_invoice writes, in one row write.
constexpr const char* kInsertInvoice =
    "INSERT INTO invoices (uuid, invoice_no, seq, business_date, warehouse_id, created_at, updated_at, "
    "created_by, updated_by, layout, customer_id, walkin_name, walkin_phone, vehicle_id, odometer_km, interval_km, "
    "next_due_km, expected_visit_date, gst_invoice_no, is_gst_invoice, gst_mode, gst_rate_bp, subtotal_paisa, "
    "line_discount_paisa, invoice_discount_kind, invoice_discount_value, invoice_discount_paisa, "
    "coupon_discount_paisa, loyalty_discount_paisa, service_charges_paisa, shipping_paisa, tax_paisa, "
    "round_off_paisa, total_paisa, paid_paisa, credit_paisa, cash_tendered_paisa, change_paisa, "
    "previous_balance_paisa, promissory_date, dock_station, additional_text, notes, coupon_id, "
    "loyalty_points_redeemed) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, "
    "?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34, ?35, ?36, ?37, ?38, ?39, ?40, ?41, ?42, "
    "?43)";
// The row is found by ?1 and the values start at ?2, so a column added in the middle shifts every
// later number here and the matching value in update_invoice. A column added here belongs in
// kInsertInvoice too, or new invoices would lack it until their first edit.
constexpr const char* kUpdateInvoice =
    "UPDATE invoices SET layout = ?2, customer_id = ?3, walkin_name = ?4, walkin_phone = ?5, vehicle_id = ?6, "
    "odometer_km = ?7, interval_km = ?8, next_due_km = ?9, expected_visit_date = ?10, gst_invoice_no = ?11, "
    "is_gst_invoice = ?12, gst_mode = ?13, gst_rate_bp = ?14, subtotal_paisa = ?15, line_discount_paisa = ?16, "
    "invoice_discount_kind = ?17, invoice_discount_value = ?18, invoice_discount_paisa = ?19, "
    "coupon_discount_paisa = ?20, loyalty_discount_paisa = ?21, service_charges_paisa = ?22, shipping_paisa = ?23, "
    "tax_paisa = ?24, round_off_paisa = ?25, total_paisa = ?26, paid_paisa = ?27, credit_paisa = ?28, "
    "cash_tendered_paisa = ?29, change_paisa = ?30, previous_balance_paisa = ?31, promissory_date = ?32, "
    "dock_station = ?33, additional_text = ?34, notes = ?35, updated_at = ?36, updated_by = ?37 WHERE id = ?1";
constexpr const char* kSetCouponOnInvoice =
    "UPDATE invoices SET coupon_id = ?2, loyalty_points_redeemed = ?3 WHERE id = ?1";

// The commissions are found through the invoice's current lines, so this has to run while those
// lines still exist. After kDeleteItems the sub-select is empty and the update would match no
// commission.
constexpr const char* kDetachCommissions =
    "UPDATE staff_commissions SET invoice_item_id = NULL "
    "WHERE invoice_item_id IN (SELECT id FROM invoice_items WHERE invoice_id = ?1)";
// Depends on the lines still being there, in the same way as kDetachCommissions.
constexpr const char* kDetachReminders =
    "UPDATE reminder_schedule SET invoice_item_id = NULL "
    "WHERE invoice_item_id IN (SELECT id FROM invoice_items WHERE invoice_id = ?1)";
constexpr const char* kDeleteItems = "DELETE FROM invoice_items WHERE invoice_id = ?1";
constexpr const char* kDeletePayments = "DELETE FROM invoice_payments WHERE invoice_id = ?1";
constexpr const char* kDeleteStaff = "DELETE FROM invoice_staff WHERE invoice_id = ?1";
// Each of the 22 columns has its own parameter, in the same order as the bind in
// insert_invoice_item.
constexpr const char* kInsertItem =
    "INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, product_id, variant_id, description, unit_id, "
    "qty_milli, unit_price_paisa, charged_price_paisa, line_discount_paisa, line_total_paisa, tax_paisa, "
    "cost_paisa, vehicle_type, reminder_due_date, reminder_due_km, staff_id, sale_unit_id, sale_qty_milli, "
    "unit_factor_milli) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
    "?19, ?20, ?21, ?22)";
constexpr const char* kInsertPayment =
    "INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, reference, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// OR IGNORE turns a repeated entry into a successful statement that adds no row. In SQLite it also
// passes over NOT NULL and CHECK violations, so success does not prove that a row was written.
constexpr const char* kInsertStaff =
    "INSERT OR IGNORE INTO invoice_staff (invoice_id, staff_id, role) VALUES (?1, ?2, ?3)";

}  // namespace

Result<bool> gst_invoice_no_taken(db::Db& db, const std::string& gst_invoice_no,
                                  std::optional<std::int64_t> except_id) {
    // Only reads, yet demands the write transaction: the answer then still holds when the caller
    // writes the number in that same transaction.
    TDM_REQUIRES_WRITE_TX(db);
    // EXISTS gives one row holding 0 or 1. A failed query is returned as an error by TRY and is
    // not taken for a free number.
    return TRY(db.query_int(kGstNumberTaken, gst_invoice_no, except_id)).value_or(0) != 0;
}

Result<std::int64_t> insert_invoice(db::Db& db, const std::string& uuid, const std::string& invoice_no,
                                    std::int64_t seq, const InvoiceRowValues& row, const std::string& now_text,
                                    std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto stmt = TRY(db.prepare(kInsertInvoice));
    // There are 43 values for 45 columns: now_text is ?6 for both created_at and updated_at, and
    // user_id is ?7 for both created_by and updated_by. The values from layout to notes run in the
    // same order as in update_invoice, so the two lists can be compared side by side.
    stmt.bind_all(uuid, invoice_no, seq, row.businessDate, row.warehouseId, now_text, user_id, row.layout,
                  row.customerId, row.walkinName, row.walkinPhone, row.vehicleId, row.odometerKm, row.intervalKm,
                  row.nextDueKm, row.expectedVisitDate, row.gstInvoiceNo, row.isGstInvoice,
                  std::string(to_text(row.gstMode)), row.gstRateBp, row.subtotalPaisa, row.lineDiscountPaisa,
                  row.invoiceDiscountKind, row.invoiceDiscountValue, row.invoiceDiscountPaisa, row.couponDiscountPaisa,
                  row.loyaltyDiscountPaisa, row.serviceChargesPaisa, row.shippingPaisa, row.taxPaisa, row.roundOffPaisa,
                  row.totalPaisa, row.paidPaisa, row.creditPaisa, row.cashTenderedPaisa, row.changePaisa,
                  row.previousBalancePaisa, row.promissoryDate, row.dockStation, row.additionalText, row.notes,
                  row.couponId, row.loyaltyPointsRedeemed);
    TRY(stmt.run());
    // Must directly follow the insert, since any other insert on this connection would replace the
    // id it reports.
    return db.last_insert_id();
}

Result<void> update_invoice(db::Db& db, std::int64_t invoice_id, const InvoiceRowValues& row,
                            const std::string& now_text, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto stmt = TRY(db.prepare(kUpdateInvoice));
    // The row's businessDate, warehouseId, couponId and loyaltyPointsRedeemed are not bound, so
    // changing them in the struct has no effect on an edit. The timestamp and user come last here,
    // as ?36 and ?37, whereas the insert has them near the front.
    stmt.bind_all(invoice_id, row.layout, row.customerId, row.walkinName, row.walkinPhone, row.vehicleId,
                  row.odometerKm, row.intervalKm, row.nextDueKm, row.expectedVisitDate, row.gstInvoiceNo,
                  row.isGstInvoice, std::string(to_text(row.gstMode)), row.gstRateBp, row.subtotalPaisa,
                  row.lineDiscountPaisa, row.invoiceDiscountKind, row.invoiceDiscountValue, row.invoiceDiscountPaisa,
                  row.couponDiscountPaisa, row.loyaltyDiscountPaisa, row.serviceChargesPaisa, row.shippingPaisa,
                  row.taxPaisa, row.roundOffPaisa, row.totalPaisa, row.paidPaisa, row.creditPaisa,
                  row.cashTenderedPaisa, row.changePaisa, row.previousBalancePaisa, row.promissoryDate, row.dockStation,
                  row.additionalText, row.notes, now_text, user_id);
    // An id that matches no invoice updates no row, which SQL does not treat as an error.
    return stmt.run();
}

Result<void> set_invoice_coupon_and_points(db::Db& db, std::int64_t invoice_id, std::optional<std::int64_t> coupon_id,
                                           std::int64_t loyalty_points_redeemed) {
    // Sets both values together: an empty coupon_id clears the stored coupon, and the points
    // replace the old number rather than adding to it. A caller changing one must pass the current
    // value of the other.
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kSetCouponOnInvoice, invoice_id, coupon_id, loyalty_points_redeemed);
}

Result<void> detach_commissions_from_invoice_lines(db::Db& db, std::int64_t invoice_id) {
    // Call before delete_invoice_lines. The commission rows stay, but they no longer tell which
    // line they came from, and the lines inserted afterwards are not linked to them here.
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kDetachCommissions, invoice_id);
}

Result<void> detach_reminders_from_invoice_lines(db::Db& db, std::int64_t invoice_id) {
    // Call before delete_invoice_lines, for the same reason as with commissions.
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kDetachReminders, invoice_id);
}

Result<void> delete_invoice_lines(db::Db& db, std::int64_t invoice_id) {
    // Removes all the lines of the invoice at once. New lines get new ids, so an id held from
    // before the edit must not be used again.
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kDeleteItems, invoice_id);
}

Result<void> delete_invoice_payments(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kDeletePayments, invoice_id);
}

Result<void> delete_invoice_staff(db::Db& db, std::int64_t invoice_id) {
    // Clearing the old staff first matters on an edit, because insert_invoice_staff only adds and
    // would leave a removed person in place.
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kDeleteStaff, invoice_id);
}

Result<std::int64_t> insert_invoice_item(db::Db& db, const InvoiceItemValues& item) {
    TDM_REQUIRES_WRITE_TX(db);
    auto stmt = TRY(db.prepare(kInsertItem));
    // qtyMilli and saleQtyMilli are stored as given, with no check that they agree through
    // unitFactorMilli. An empty saleQtyMilli is allowed, and load_invoice_items then reads
    // qtyMilli in its place.
    stmt.bind_all(item.uuid, item.invoiceId, item.lineNo, item.kind, item.productId, item.variantId, item.description,
                  item.unitId, item.qtyMilli, item.unitPricePaisa, item.chargedPricePaisa, item.lineDiscountPaisa,
                  item.lineTotalPaisa, item.taxPaisa, item.costPaisa, item.vehicleType, item.reminderDueDate,
                  item.reminderDueKm, item.staffId, item.saleUnitId, item.saleQtyMilli, item.unitFactorMilli);
    TRY(stmt.run());
    // The id is what the line's lots refer to, so it has to be taken before another row is
    // inserted.
    return db.last_insert_id();
}

Result<void> insert_invoice_payment(db::Db& db, const std::string& uuid, std::int64_t invoice_id,
                                    std::int64_t payment_type_id, std::int64_t amount_paisa,
                                    const std::string& reference, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    // Each call adds a row, so two payments of the same type stay separate and are read back in
    // the order they were inserted.
    return db.run(kInsertPayment, uuid, invoice_id, payment_type_id, amount_paisa, reference, now_text);
}

Result<void> insert_invoice_staff(db::Db& db, std::int64_t invoice_id, std::int64_t staff_id, StaffRole role) {
    TDM_REQUIRES_WRITE_TX(db);
    // The role is stored as text, which load_invoice_staff turns back with parse_staff_role, so
    // both must know the same spellings.
    return db.run(kInsertStaff, invoice_id, staff_id, std::string(to_text(role)));
}

}  // namespace tdm::repo
