/*
 * Reads a saved invoice back in parts: its row, its lines, payments and staff, the customer and
 * vehicle it names, and the sums returned and collected against it. Every reader runs with the
 * connection locked, binds one id and maps columns strictly by position, so a SELECT list and its
 * mapper must change together. Lines take two passes: load_invoice_items reads the lines
 * themselves, then add_invoice_line_extras runs four statements for the whole invoice and spreads
 * their rows over the lines by line id. Nothing is written to the database.
 */
#include "db/repo/invoice/invoices.h"

#include <algorithm>
#include <unordered_map>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {
namespace {

using db::RowReader;

// Deleted invoices are not filtered out: they load like any other, with deletedAt and deleteReason
// filled, and the caller must look at those. The LEFT JOIN keeps an invoice whose creator has no
// users row, with an empty name. The column order is the reading order of map_invoice_row.
constexpr const char* kInvoiceRow =
    "SELECT i.id, i.uuid, i.invoice_no, i.gst_invoice_no, i.layout, i.business_date, i.created_at, i.created_by, "
    "u.name, i.customer_id, i.walkin_name, i.walkin_phone, i.vehicle_id, i.odometer_km, i.interval_km, "
    "i.next_due_km, i.expected_visit_date, i.warehouse_id, i.is_gst_invoice, i.gst_mode, i.gst_rate_bp, "
    "i.subtotal_paisa, i.line_discount_paisa, i.invoice_discount_kind, i.invoice_discount_value, "
    "i.invoice_discount_paisa, i.coupon_discount_paisa, i.loyalty_discount_paisa, i.service_charges_paisa, "
    "i.shipping_paisa, i.tax_paisa, i.round_off_paisa, i.total_paisa, i.paid_paisa, i.credit_paisa, "
    "i.cash_tendered_paisa, i.change_paisa, i.previous_balance_paisa, i.promissory_date, i.dock_station, "
    "i.additional_text, i.notes, i.edit_count, i.deleted_at, i.delete_reason "
    "FROM invoices i LEFT JOIN users u ON u.id = i.created_by WHERE i.id = ?1";

// The lines with their catalogue and unit columns. What other tables hold about each line (tyres
// fitted, warranties, returns, serials and batches) is read for all the invoice's lines at once by
// the statements below: as sub-queries of this one they ran once per line, and the tyre one
// scanned its whole table each time (vehicle_tyres_fitted has no index on invoice_item_id).
constexpr const char* kInvoiceItems =
    "SELECT i.id, i.line_no, i.kind, i.product_id, i.variant_id, i.description, COALESCE(p.name_2, ''), "
    "COALESCE(p.code, ''), u.code, "
    "CASE WHEN i.kind IN ('product', 'buyback') THEN COALESCE(u.is_fractional, 0) ELSE 1 END, "
    "i.qty_milli, i.sale_unit_id, COALESCE(su.code, u.code), COALESCE(i.sale_qty_milli, i.qty_milli), "
    "i.unit_factor_milli, i.unit_price_paisa, i.charged_price_paisa, i.line_discount_paisa, i.line_total_paisa, "
    "i.tax_paisa, i.cost_paisa, i.vehicle_type, i.reminder_due_date, i.reminder_due_km, i.staff_id, "
    "COALESCE(p.rack_location, '') "
    "FROM invoice_items i LEFT JOIN products p ON p.id = i.product_id LEFT JOIN units u ON u.id = i.unit_id "
    "LEFT JOIN units su ON su.id = i.sale_unit_id WHERE i.invoice_id = ?1 ORDER BY i.line_no";
// Each line's tyre positions in the order they were fitted.
constexpr const char* kItemTyres =
    "SELECT t.invoice_item_id, t.position FROM invoice_items i JOIN vehicle_tyres_fitted t "
    "ON t.invoice_item_id = i.id WHERE i.invoice_id = ?1 ORDER BY t.id";
// Each line's latest warranty end that is not void.
constexpr const char* kItemWarranties =
    "SELECT w.invoice_item_id, MAX(w.ends_on) FROM invoice_items i JOIN warranties w ON w.invoice_item_id = i.id "
    "WHERE i.invoice_id = ?1 AND w.status <> 'void' GROUP BY w.invoice_item_id";
// Each line's quantity on returns that are not deleted.
constexpr const char* kItemReturned =
    "SELECT ri.invoice_item_id, SUM(ri.qty_milli) FROM invoice_items i JOIN return_items ri "
    "ON ri.invoice_item_id = i.id JOIN returns r ON r.id = ri.return_id "
    "WHERE i.invoice_id = ?1 AND r.deleted_at IS NULL GROUP BY ri.invoice_item_id";
// Each line's lots that name a serial or a batch, in the order they were written, with the serial
// and batch number they name (most lots name neither and list nothing).
constexpr const char* kItemLots =
    "SELECT l.invoice_item_id, s.serial, b.batch_no FROM invoice_items i JOIN invoice_item_lots l "
    "ON l.invoice_item_id = i.id LEFT JOIN serials s ON s.id = l.serial_id LEFT JOIN batches b ON b.id = l.batch_id "
    "WHERE i.invoice_id = ?1 AND (l.serial_id IS NOT NULL OR l.batch_id IS NOT NULL) ORDER BY l.id";

// The inner join means a payment whose type has no payment_types row would be left out of the
// list. Ordering by id gives the order in which the payments were inserted.
constexpr const char* kInvoicePayments =
    "SELECT p.payment_type_id, t.name, t.code, p.amount_paisa, p.reference FROM invoice_payments p "
    "JOIN payment_types t ON t.id = p.payment_type_id WHERE p.invoice_id = ?1 ORDER BY p.id";
// Sorted by the role's text and then by name, which also decides whom first_sales_person picks.
constexpr const char* kInvoiceStaff =
    "SELECT i.staff_id, s.name, i.role FROM invoice_staff i JOIN staff s ON s.id = i.staff_id "
    "WHERE i.invoice_id = ?1 ORDER BY i.role, s.name";
constexpr const char* kPartySummary =
    "SELECT id, name, company_name, phone, address, cnic, ntn, gst_number, balance_paisa FROM customers "
    "WHERE id = ?1";
constexpr const char* kVehicleSummary = "SELECT id, reg_no, make, model, vehicle_type FROM vehicles WHERE id = ?1";
// SUM over no rows is NULL, so COALESCE makes an invoice without returns read as 0. With returns
// of 5000 and 2500 where the second is deleted, the answer is 5000.
constexpr const char* kReturnedTotal =
    "SELECT COALESCE(SUM(total_paisa), 0) FROM returns WHERE invoice_id = ?1 AND deleted_at IS NULL";
// Counts customer_payments tied to the invoice, a different table from the invoice_payments that
// load_invoice_payments lists, so the two must not be taken for the same money.
constexpr const char* kCollectedTotal =
    "SELECT COALESCE(SUM(amount_paisa), 0) FROM customer_payments WHERE invoice_id = ?1 AND deleted_at IS NULL";

// Cuts the text at each separator and keeps empty pieces: "a||b" gives "a", "" and "b", and "a|"
// gives "a" and "". For "A1|B2" the first hit is at 2, so "A1" is taken, start becomes 3, and the
// rest "B2" ends the loop.
std::vector<std::string> split_list(const std::string& text, char sep) {
    std::vector<std::string> parts;
    // Without this an empty text would give one empty piece instead of an empty list, and a line
    // without serials would seem to have one.
    if (text.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        const auto hit = text.find(sep, start);
        if (hit == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, hit - start));
        // After a separator at the very end, start equals the text's length, which find and substr
        // both accept; the last piece is then empty.
        start = hit + 1;
    }
}

// Expects a statement already stepped onto a row. Each read takes the next column, so moving one
// line here without moving the column in kInvoiceRow puts values into the wrong fields. The opt_
// reads are for columns that may be NULL.
Result<StoredInvoice> map_invoice_row(const db::Stmt& stmt) {
    RowReader r(stmt);
    StoredInvoice v;
    v.id = r.integer();
    v.uuid = r.text();
    v.invoiceNo = r.text();
    v.gstInvoiceNo = r.opt_text();
    v.layout = r.text();
    v.businessDate = r.text();
    v.createdAt = r.text();
    v.createdBy = r.opt_integer();
    v.createdByName = r.opt_text();
    v.customerId = r.opt_integer();
    v.walkinName = r.text();
    v.walkinPhone = r.text();
    v.vehicleId = r.opt_integer();
    v.odometerKm = r.opt_integer();
    v.intervalKm = r.opt_integer();
    v.nextDueKm = r.opt_integer();
    v.expectedVisitDate = r.opt_text();
    v.warehouseId = r.integer();
    v.isGstInvoice = r.flag();
    v.gstMode = parse_gst_mode(r.text());
    v.gstRateBp = r.integer();
    v.subtotalPaisa = r.integer();
    v.lineDiscountPaisa = r.integer();
    v.invoiceDiscountKind = r.text();
    v.invoiceDiscountValue = r.integer();
    v.invoiceDiscountPaisa = r.integer();
    v.couponDiscountPaisa = r.integer();
    v.loyaltyDiscountPaisa = r.integer();
    v.serviceChargesPaisa = r.integer();
    v.shippingPaisa = r.integer();
    v.taxPaisa = r.integer();
    v.roundOffPaisa = r.integer();
    v.totalPaisa = r.integer();
    v.paidPaisa = r.integer();
    v.creditPaisa = r.integer();
    v.cashTenderedPaisa = r.opt_integer();
    v.changePaisa = r.integer();
    v.previousBalancePaisa = r.integer();
    v.promissoryDate = r.opt_text();
    v.dockStation = r.opt_integer();
    v.additionalText = r.text();
    v.notes = r.text();
    v.editCount = r.integer();
    v.deletedAt = r.opt_text();
    v.deleteReason = r.opt_text();
    // Reading problems are reported here, before the row is handed out, with the table's name in
    // the message.
    TRY(r.done("invoices"));
    return v;
}

// Relies on fallbacks made in the SELECT. A line with no sale unit shows its base unit's code, and
// one with a NULL sale_qty_milli and a qty_milli of 2500 reads 2500 for both. Product and buyback
// lines take isFractional from their unit, or false without one, while every other kind reads as
// true. Tyres, serials, batches, warranty and returns are not set here but by
// add_invoice_line_extras.
Result<StoredItem> map_invoice_item_row(const db::Stmt& stmt) {
    RowReader r(stmt);
    StoredItem v;
    v.id = r.integer();
    v.lineNo = r.integer();
    v.kind = invoice::line_kind_from_text(r.text());
    v.productId = r.opt_integer();
    v.variantId = r.opt_integer();
    v.description = r.text();
    v.name2 = r.text();
    v.code = r.text();
    v.unitCode = r.opt_text();
    v.isFractional = r.flag();
    v.qtyMilli = r.integer();
    v.saleUnitId = r.opt_integer();
    v.saleUnitCode = r.opt_text();
    v.saleQtyMilli = r.integer();
    v.unitFactorMilli = r.integer();
    v.unitPricePaisa = r.integer();
    v.chargedPricePaisa = r.integer();
    v.lineDiscountPaisa = r.integer();
    v.lineTotalPaisa = r.integer();
    v.taxPaisa = r.integer();
    v.costPaisa = r.integer();
    v.vehicleType = r.opt_text();
    v.reminderDueDate = r.opt_text();
    v.reminderDueKm = r.opt_integer();
    v.staffId = r.opt_integer();
    v.rackLocation = r.text();
    TRY(r.done("invoice_items"));
    return v;
}

// Puts the separator between parts only. split_list undoes it except in two cases: a part that
// holds the separator comes back as several, and a list of one empty string comes back empty.
std::string join_list(const std::vector<std::string>& parts, char sep) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += sep;
        text += parts[i];
    }
    return text;
}

// What the lots, tyres, warranties and returns of one line list, in the order read.
struct LineExtras {
    std::vector<std::string> tyres;
    // Unlike batches, serials keep repeats and empty texts as they are read.
    std::vector<std::string> serials;
    std::vector<std::string> batches;  // distinct, first seen first
};

// Runs `sql` for the invoice and hands each row's reader, past its line id, to `use` with the index
// of the line it names; `what` names the rows in a reading error.
template <typename F>
Result<void> for_each_line_row(db::Db& db, const char* sql, const char* what, std::int64_t invoice_id,
                               const std::unordered_map<std::int64_t, std::size_t>& line_of, F&& use) {
    auto stmt = TRY(db.prepare(sql));
    stmt.bind_all(invoice_id);
    while (TRY(stmt.step())) {
        RowReader r(stmt);
        // This read moves the reader past the line id, so `use` must read the remaining columns in
        // order and nothing more.
        const auto line = line_of.find(r.integer());
        // A row whose line is not among the given items is skipped; indexing with it would go past
        // the list.
        if (line == line_of.end()) continue;
        use(line->second, r);
        TRY(r.done(what));
    }
    return ok();
}

}  // namespace

// The lists are joined and split again as the stored text would be, so a serial or batch number
// holding the separator reads as it always has.
Result<void> add_invoice_line_extras(db::Db& db, std::int64_t invoice_id, std::vector<StoredItem>& items) {
    TDM_REQUIRES_LOCK(db);
    std::unordered_map<std::int64_t, std::size_t> line_of;
    // Maps a line's id to its place in items. The same index serves extras, so items must not be
    // reordered or resized until the lists are copied over at the end.
    for (std::size_t i = 0; i < items.size(); ++i) line_of.emplace(items[i].id, i);
    std::vector<LineExtras> extras(items.size());
    TRY(for_each_line_row(db, kItemTyres, "vehicle_tyres_fitted", invoice_id, line_of,
                          [&](std::size_t line, RowReader& r) { extras[line].tyres.push_back(r.text()); }));
    // Grouped by line, so at most one row arrives for each and plain assignment is enough. A line
    // with no valid warranty keeps the value it came in with.
    TRY(for_each_line_row(db, kItemWarranties, "warranties", invoice_id, line_of,
                          [&](std::size_t line, RowReader& r) { items[line].warrantyEndsOn = r.opt_text(); }));
    // The sum is already made in SQL: returns of 1000 and 500 against a line arrive as one row of
    // 1500. A line without returns gets no row and is left untouched.
    TRY(for_each_line_row(db, kItemReturned, "return_items", invoice_id, line_of, [&](std::size_t line, RowReader& r) {
        items[line].returnedMilli = r.opt_integer().value_or(0);
    }));
    TRY(for_each_line_row(db, kItemLots, "invoice_item_lots", invoice_id, line_of, [&](std::size_t line, RowReader& r) {
        LineExtras& e = extras[line];
        // Both columns are read before any early return, because the reader goes by position and
        // done is called after this function in either case.
        auto serial = r.opt_text();
        auto batch = r.opt_text();
        if (serial) e.serials.push_back(std::move(*serial));
        // A lot that names only a serial is finished here.
        if (!batch) return;
        // One batch can supply several lots of a line, so repeats are dropped: lots from B1, B2
        // and B1 list B1 and B2. Empty batch numbers are left out too.
        if (!batch->empty() && std::find(e.batches.begin(), e.batches.end(), *batch) == e.batches.end()) {
            e.batches.push_back(std::move(*batch));
        }
    }));
    // Runs over every line, including those with no rows above, so their lists are set to empty.
    // Tyre positions stay one text, "A" and "B" becoming "A B". A serial "X|Y" comes out as two
    // entries, and so does a batch "12,5".
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].tyrePositions = join_list(extras[i].tyres, ' ');
        items[i].serials = split_list(join_list(extras[i].serials, '|'), '|');
        items[i].batches = split_list(join_list(extras[i].batches, ','), ',');
    }
    return ok();
}

Result<StoredInvoice> load_invoice_row(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kInvoiceRow));
    stmt.bind_all(invoice_id);
    // No row means the caller asked for an unknown invoice, an ordinary answer and so not_found,
    // unlike the missing customer or vehicle below.
    if (!TRY(stmt.step())) return AppError::not_found();
    return map_invoice_row(stmt);
}

Result<std::vector<StoredItem>> load_invoice_items(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    // An invoice with no lines, or an unknown id, gives an empty list and no error. The inner
    // block ends the lines statement before the extras prepare their own.
    std::vector<StoredItem> items;
    {
        auto stmt = TRY(db.prepare(kInvoiceItems));
        stmt.bind_all(invoice_id);
        while (TRY(stmt.step())) items.push_back(TRY(map_invoice_item_row(stmt)));
    }
    TRY(add_invoice_line_extras(db, invoice_id, items));
    return items;
}

Result<std::vector<StoredPayment>> load_invoice_payments(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kInvoicePayments));
    stmt.bind_all(invoice_id);
    std::vector<StoredPayment> payments;
    while (TRY(stmt.step())) {
        RowReader r(stmt);
        StoredPayment p;
        p.paymentTypeId = r.integer();
        p.name = r.text();
        p.code = r.text();
        p.amountPaisa = r.integer();
        p.reference = r.text();
        TRY(r.done("invoice_payments"));
        payments.push_back(std::move(p));
    }
    return payments;
}

Result<std::vector<InvoiceStaffEntry>> load_invoice_staff(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    // Someone with two roles on the invoice appears once for each role.
    auto stmt = TRY(db.prepare(kInvoiceStaff));
    stmt.bind_all(invoice_id);
    std::vector<InvoiceStaffEntry> staff;
    while (TRY(stmt.step())) {
        RowReader r(stmt);
        InvoiceStaffEntry entry;
        entry.staffId = r.integer();
        entry.name = r.text();
        entry.role = parse_staff_role(r.text());
        TRY(r.done("invoice_staff"));
        staff.push_back(std::move(entry));
    }
    return staff;
}

Result<PartySummary> load_party_summary(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kPartySummary));
    stmt.bind_all(customer_id);
    // The id is expected to come from an invoice, so a missing customer is reported as a database
    // error rather than not_found. Call this only when the invoice has a customerId.
    if (!TRY(stmt.step())) return AppError::database("invoice customer missing");
    RowReader r(stmt);
    PartySummary s;
    s.id = r.integer();
    s.name = r.text();
    s.companyName = r.text();
    s.phone = r.text();
    s.address = r.text();
    s.cnic = r.text();
    s.ntn = r.text();
    s.gstNumber = r.text();
    // This is the balance at the time of reading, while the balance recorded on the invoice is its
    // previousBalancePaisa.
    s.balancePaisa = r.integer();
    TRY(r.done("customers"));
    return s;
}

Result<VehicleSummary> load_vehicle_summary(db::Db& db, std::int64_t vehicle_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kVehicleSummary));
    stmt.bind_all(vehicle_id);
    // Treated like a missing customer: an invoice pointing at no vehicle row is a data error, so
    // call this only when vehicleId is set.
    if (!TRY(stmt.step())) return AppError::database("invoice vehicle missing");
    RowReader r(stmt);
    VehicleSummary s;
    s.id = r.integer();
    s.regNo = r.text();
    s.make = r.text();
    s.model = r.text();
    s.vehicleType = r.text();
    TRY(r.done("vehicles"));
    return s;
}

// Takes the first match in the order given. With the list from load_invoice_staff that is the
// sales person whose name sorts first, not the one added first. The entry is returned by value, so
// it outlives the list.
std::optional<InvoiceStaffEntry> first_sales_person(const std::vector<InvoiceStaffEntry>& staff) {
    for (const auto& entry : staff) {
        if (entry.role == StaffRole::sales_person) return entry;
    }
    return std::nullopt;
}

Result<std::int64_t> invoice_returned_paisa(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    // A failed query goes back as an error through TRY, so 0 means that nothing was returned and
    // never that the sum could not be read.
    return TRY(db.query_int(kReturnedTotal, invoice_id)).value_or(0);
}

Result<std::int64_t> invoice_collected_paisa(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    // Gives 0 when no undeleted customer payment names the invoice; a failed query is an error
    // here as well.
    return TRY(db.query_int(kCollectedTotal, invoice_id)).value_or(0);
}

}  // namespace tdm::repo
