#include "services/invoice/save.h"

#include <cstdio>

#include "db/repo/settings.h"
#include "services/numbering.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::invoice {
namespace {

constexpr const char* kGstNumberTaken =
    "SELECT EXISTS(SELECT 1 FROM invoices WHERE gst_invoice_no = ?1 AND deleted_at IS NULL "
    "AND id <> COALESCE(?2, 0))";
constexpr std::string_view kGstCounterKey = "seq_gst";
constexpr std::string_view kDefaultGstPattern = "{PREFIX}-GST-{SEQ:5}";

// The identity columns and every column update_invoice_row writes, in one row write.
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
constexpr const char* kUpdateInvoice =
    "UPDATE invoices SET layout = ?2, customer_id = ?3, walkin_name = ?4, walkin_phone = ?5, vehicle_id = ?6, "
    "odometer_km = ?7, interval_km = ?8, next_due_km = ?9, expected_visit_date = ?10, gst_invoice_no = ?11, "
    "is_gst_invoice = ?12, gst_mode = ?13, gst_rate_bp = ?14, subtotal_paisa = ?15, line_discount_paisa = ?16, "
    "invoice_discount_kind = ?17, invoice_discount_value = ?18, invoice_discount_paisa = ?19, "
    "coupon_discount_paisa = ?20, loyalty_discount_paisa = ?21, service_charges_paisa = ?22, shipping_paisa = ?23, "
    "tax_paisa = ?24, round_off_paisa = ?25, total_paisa = ?26, paid_paisa = ?27, credit_paisa = ?28, "
    "cash_tendered_paisa = ?29, change_paisa = ?30, previous_balance_paisa = ?31, promissory_date = ?32, "
    "dock_station = ?33, additional_text = ?34, notes = ?35, updated_at = ?36, updated_by = ?37 WHERE id = ?1";

constexpr const char* kDetachCommissions =
    "UPDATE staff_commissions SET invoice_item_id = NULL "
    "WHERE invoice_item_id IN (SELECT id FROM invoice_items WHERE invoice_id = ?1)";
constexpr const char* kDetachReminders =
    "UPDATE reminder_schedule SET invoice_item_id = NULL "
    "WHERE invoice_item_id IN (SELECT id FROM invoice_items WHERE invoice_id = ?1)";
constexpr const char* kDeleteItems = "DELETE FROM invoice_items WHERE invoice_id = ?1";
constexpr const char* kDeletePayments = "DELETE FROM invoice_payments WHERE invoice_id = ?1";
constexpr const char* kDeleteStaff = "DELETE FROM invoice_staff WHERE invoice_id = ?1";
constexpr const char* kInsertItem =
    "INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, product_id, variant_id, description, unit_id, "
    "qty_milli, unit_price_paisa, charged_price_paisa, line_discount_paisa, line_total_paisa, tax_paisa, "
    "cost_paisa, vehicle_type, reminder_due_date, reminder_due_km, staff_id, sale_unit_id, sale_qty_milli, "
    "unit_factor_milli) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
    "?19, ?20, ?21, ?22)";
constexpr const char* kInsertPayment =
    "INSERT INTO invoice_payments (uuid, invoice_id, payment_type_id, amount_paisa, reference, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr const char* kInsertStaff = "INSERT OR IGNORE INTO invoice_staff (invoice_id, staff_id, role) VALUES (?1, ?2, ?3)";

std::string uuid_at(const std::string& now_text) { return new_ulid(parse_instant(now_text).value_or(0)); }

// The counter as stored; a missing or unreadable value counts as 0.
std::int64_t stored_counter(const std::optional<std::string>& text) {
    if (!text || text->empty() || text->size() > 18) return 0;
    std::int64_t value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string replace_all(std::string text, std::string_view from, const std::string& to) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const auto hit = text.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

}  // namespace

std::string fill_gst_number_format(std::string_view pattern, const std::string& business_date, std::int64_t counter) {
    char nn[24];
    std::snprintf(nn, sizeof nn, "%02lld", static_cast<long long>(counter));
    std::string out = replace_all(std::string(pattern), "MM", business_date.substr(5, 2));
    out = replace_all(std::move(out), "DD", business_date.substr(8, 2));
    return replace_all(std::move(out), "NN", nn);
}

Result<std::optional<std::string>> assign_gst_invoice_no(db::Db& db, const InvoiceDraft& draft,
                                                         const repo::InvoiceSettings& settings,
                                                         const std::string& business_date,
                                                         std::optional<std::int64_t> editing_id) {
    if (!draft.gstInvoice) return std::optional<std::string>();
    std::string number = draft.gstInvoiceNo;
    if (number.empty()) {
        const std::int64_t counter = stored_counter(TRY(repo::read_app_meta(db, kGstCounterKey))) + 1;
        TRY(repo::write_app_meta(db, kGstCounterKey, std::to_string(counter)));
        number = text::trim(settings.gstInvoiceNumberFormat).empty()
                     ? numbering::format_document_number(kDefaultGstPattern, settings.invoicePrefix, business_date,
                                                         counter)
                     : fill_gst_number_format(settings.gstInvoiceNumberFormat, business_date, counter);
    }
    if (TRY(db.query_int(kGstNumberTaken, number, editing_id)).value_or(0) != 0) {
        return AppError::validation("errors.gstNumberTaken");
    }
    return std::optional<std::string>(std::move(number));
}

InvoiceRow new_invoice_row(const InvoiceDraft& draft, const BuiltInvoice& built, const std::string& business_date,
                           const std::optional<std::string>& expected_visit_date, std::int64_t warehouse_id,
                           const std::optional<std::string>& gst_invoice_no) {
    const Totals& t = built.totals;
    InvoiceRow row;
    row.businessDate = business_date;
    row.warehouseId = warehouse_id;
    row.layout = to_text(draft.layout);
    row.customerId = draft.customerId;
    row.walkinName = draft.walkinName;
    row.walkinPhone = draft.walkinPhone;
    row.vehicleId = draft.vehicleId;
    row.odometerKm = draft.odometerKm;
    row.intervalKm = draft.intervalKm;
    row.nextDueKm = built.nextDueKm;
    row.expectedVisitDate = expected_visit_date;
    row.gstInvoiceNo = gst_invoice_no;
    row.isGstInvoice = built.gst.has_value();
    row.gstMode = built.gst ? built.gst->mode : "inclusive";
    row.gstRateBp = built.gst ? built.gst->gstRateBp : 0;
    row.subtotalPaisa = t.subtotalPaisa;
    row.lineDiscountPaisa = t.itemizedDiscountPaisa + t.lineDiscountPaisa;
    row.invoiceDiscountKind = to_text(draft.invoiceDiscountKind);
    row.invoiceDiscountValue = draft.invoiceDiscountValue;
    row.invoiceDiscountPaisa = t.invoiceDiscountPaisa;
    row.couponDiscountPaisa = t.couponDiscountPaisa;
    row.loyaltyDiscountPaisa = t.loyaltyDiscountPaisa;
    row.serviceChargesPaisa = t.serviceChargesPaisa;
    row.shippingPaisa = t.shippingPaisa;
    row.taxPaisa = t.taxPaisa;
    row.roundOffPaisa = t.roundOffPaisa;
    row.totalPaisa = t.totalPaisa;
    row.paidPaisa = built.paymentTotals.paidPaisa;
    row.creditPaisa = built.paymentTotals.creditPaisa;
    row.cashTenderedPaisa = draft.cashTenderedPaisa;
    row.changePaisa = built.paymentTotals.changePaisa;
    row.previousBalancePaisa = built.previousBalancePaisa;
    row.promissoryDate = draft.promissoryDate;
    row.dockStation = draft.dockStation;
    row.additionalText = draft.additionalText;
    row.notes = draft.notes;
    if (built.coupon) row.couponId = built.coupon->couponId;
    row.loyaltyPointsRedeemed = built.loyaltyPointsRedeemed;
    return row;
}

Result<std::int64_t> insert_invoice_row(db::Db& db, const std::string& invoice_no, std::int64_t seq,
                                        const InvoiceRow& row, const std::string& now_text, std::int64_t user_id) {
    auto stmt = TRY(db.prepare(kInsertInvoice));
    stmt.bind_all(uuid_at(now_text), invoice_no, seq, row.businessDate, row.warehouseId, now_text, user_id,
                  row.layout, row.customerId, row.walkinName, row.walkinPhone, row.vehicleId, row.odometerKm,
                  row.intervalKm, row.nextDueKm, row.expectedVisitDate, row.gstInvoiceNo, row.isGstInvoice,
                  row.gstMode, row.gstRateBp, row.subtotalPaisa, row.lineDiscountPaisa, row.invoiceDiscountKind,
                  row.invoiceDiscountValue, row.invoiceDiscountPaisa, row.couponDiscountPaisa,
                  row.loyaltyDiscountPaisa, row.serviceChargesPaisa, row.shippingPaisa, row.taxPaisa,
                  row.roundOffPaisa, row.totalPaisa, row.paidPaisa, row.creditPaisa, row.cashTenderedPaisa,
                  row.changePaisa, row.previousBalancePaisa, row.promissoryDate, row.dockStation, row.additionalText,
                  row.notes, row.couponId, row.loyaltyPointsRedeemed);
    TRY(stmt.run());
    return db.last_insert_id();
}

Result<void> update_invoice_row(db::Db& db, std::int64_t invoice_id, const InvoiceRow& row,
                                const std::string& now_text, std::int64_t user_id) {
    auto stmt = TRY(db.prepare(kUpdateInvoice));
    stmt.bind_all(invoice_id, row.layout, row.customerId, row.walkinName, row.walkinPhone, row.vehicleId,
                  row.odometerKm, row.intervalKm, row.nextDueKm, row.expectedVisitDate, row.gstInvoiceNo,
                  row.isGstInvoice, row.gstMode, row.gstRateBp, row.subtotalPaisa, row.lineDiscountPaisa,
                  row.invoiceDiscountKind, row.invoiceDiscountValue, row.invoiceDiscountPaisa,
                  row.couponDiscountPaisa, row.loyaltyDiscountPaisa, row.serviceChargesPaisa, row.shippingPaisa,
                  row.taxPaisa, row.roundOffPaisa, row.totalPaisa, row.paidPaisa, row.creditPaisa,
                  row.cashTenderedPaisa, row.changePaisa, row.previousBalancePaisa, row.promissoryDate,
                  row.dockStation, row.additionalText, row.notes, now_text, user_id);
    return stmt.run();
}

std::vector<StaffRole> invoice_staff_roles(const InvoiceDraft& draft) {
    std::vector<StaffRole> roles;
    if (draft.salesPersonId) roles.push_back({*draft.salesPersonId, "sales_person"});
    for (auto id : draft.serviceMen) roles.push_back({id, "service_man"});
    return roles;
}

Result<std::vector<std::int64_t>> write_invoice_children(db::Db& db, std::int64_t invoice_id,
                                                         const std::vector<BuiltLine>& lines,
                                                         const std::vector<LineTotals>& line_totals,
                                                         const std::vector<PaymentLine>& payments,
                                                         const std::vector<StaffRole>& staff,
                                                         const std::string& now_text) {
    TRY(db.run(kDetachCommissions, invoice_id));
    TRY(db.run(kDetachReminders, invoice_id));
    TRY(db.run(kDeleteItems, invoice_id));
    TRY(db.run(kDeletePayments, invoice_id));
    TRY(db.run(kDeleteStaff, invoice_id));
    return write_new_invoice_children(db, invoice_id, lines, line_totals, payments, staff, now_text);
}

Result<std::vector<std::int64_t>> write_new_invoice_children(db::Db& db, std::int64_t invoice_id,
                                                             const std::vector<BuiltLine>& lines,
                                                             const std::vector<LineTotals>& line_totals,
                                                             const std::vector<PaymentLine>& payments,
                                                             const std::vector<StaffRole>& staff,
                                                             const std::string& now_text) {
    // The totals are worked out line by line from `lines`; lists of two lengths are a fault of
    // the caller, never a shorter invoice.
    if (lines.size() != line_totals.size()) {
        return AppError::internal("invoice lines and line totals differ in number");
    }
    std::vector<std::int64_t> ids;
    ids.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const BuiltLine& l = lines[i];
        const LineTotals& t = line_totals[i];
        auto stmt = TRY(db.prepare(kInsertItem));
        stmt.bind_all(uuid_at(now_text), invoice_id, static_cast<std::int64_t>(i + 1), to_text(l.kind), l.productId,
                      l.variantId, l.description, l.baseUnitId, l.baseQtyMilli, l.unitPricePaisa,
                      t.chargedPricePaisa, t.lineDiscountPaisa, t.lineTotalPaisa, t.taxPaisa, l.unitCostPaisa,
                      l.vehicleType, l.reminderDueDate, l.reminderDueKm, l.staffId, l.saleUnitId, l.saleQtyMilli,
                      l.unitFactorMilli);
        TRY(stmt.run());
        ids.push_back(db.last_insert_id());
    }
    for (const auto& p : payments) {
        TRY(db.run(kInsertPayment, uuid_at(now_text), invoice_id, p.paymentTypeId, p.amountPaisa, p.reference,
                   now_text));
    }
    for (const auto& s : staff) TRY(db.run(kInsertStaff, invoice_id, s.staffId, s.role));
    return ids;
}

}  // namespace tdm::invoice
