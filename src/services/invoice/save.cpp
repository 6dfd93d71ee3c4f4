/*
 * Turns a draft and its computed figures into stored invoice rows. A save settles the GST number,
 * then new_invoice_row gathers the column values without touching the database, and these go
 * either to an insert or to an update. The children follow, since they carry the invoice id:
 * write_invoice_children clears an existing bill's lines, payments and staff before passing on to
 * write_new_invoice_children, which a new bill can use directly. The item ids come back in line
 * order, and the warranties and commissions written later rely on that order.
 */
#include "services/invoice/save.h"

#include <cstdio>

#include "db/contracts.h"
#include "db/repo/invoice/invoice_writes.h"
#include "db/repo/settings.h"
#include "services/numbering.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::invoice {
namespace {

constexpr std::string_view kGstCounterKey = "seq_gst";
constexpr std::string_view kDefaultGstPattern = "{PREFIX}-GST-{SEQ:5}";

// The time part of the id comes from the timestamp passed in, not from the clock; a text that
// cannot be read falls back to 0 and still gives an id.
std::string uuid_at(const std::string& now_text) { return new_ulid(parse_instant(now_text).value_or(0)); }

// The counter as stored; a missing or unreadable value counts as 0.
std::int64_t stored_counter(const std::optional<std::string>& text) {
    // Eighteen digits are the longest text that always fits in 64 bits, with room for the 1 its
    // caller adds. A sign, a space or a letter anywhere also gives 0, so after "12a" the next
    // number is 1.
    if (!text || text->empty() || text->size() > 18) return 0;
    std::int64_t value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// One pass from left to right: inserted text is not searched again. `from` must not be empty,
// because find would then keep hitting the same position and the loop would not end.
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

// With "GST-MMDD-NN", 2024-03-07 and counter 5 the result is "GST-0307-05"; counter 123 gives
// "GST-0307-123", as %02lld pads but does not cut. The date must be a full "YYYY-MM-DD" text,
// since substr throws when it starts past the end. The marks are replaced wherever they occur,
// even inside a word.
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
    TDM_REQUIRES_WRITE_TX(db);
    if (!draft.gstInvoice) return std::optional<std::string>();
    std::string number = draft.gstInvoiceNo;
    // A typed number leaves the counter where it is.
    if (number.empty()) {
        const std::int64_t counter = stored_counter(TRY(repo::read_app_meta(db, kGstCounterKey))) + 1;
        // Raised inside the caller's transaction, so abandoning the save also takes back the
        // increase.
        TRY(repo::write_app_meta(db, kGstCounterKey, std::to_string(counter)));
        number =
            text::trim(settings.gstInvoiceNumberFormat).empty()
                ? numbering::format_document_number(kDefaultGstPattern, settings.invoicePrefix, business_date, counter)
                : fill_gst_number_format(settings.gstInvoiceNumberFormat, business_date, counter);
    }
    // Typed and generated numbers go through the same test. On an edit, `editing_id` leaves the
    // invoice itself out, so it can keep its number.
    if (TRY(repo::gst_invoice_no_taken(db, number, editing_id))) {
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
    // Whether the bill counts as a GST invoice follows the computed bill, not the number passed
    // in. Without GST the mode is only a filler, paired with a rate of 0.
    row.isGstInvoice = built.gst.has_value();
    row.gstMode = built.gst ? built.gst->mode : GstMode::inclusive;
    row.gstRateBp = built.gst ? built.gst->rateBp : 0;
    row.subtotalPaisa = t.subtotalPaisa;
    // Two kinds of discount share one column: 500 paisa itemised and 300 on the line are stored as
    // 800. The invoice, coupon and loyalty discounts keep columns of their own.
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
    // Stored by the insert only; on an edit, record_invoice_rewards writes the coupon and the
    // points.
    if (built.coupon) row.couponId = built.coupon->couponId;
    row.loyaltyPointsRedeemed = built.loyaltyPointsRedeemed;
    return row;
}

Result<std::int64_t> insert_invoice_row(db::Db& db, const std::string& invoice_no, std::int64_t seq,
                                        const InvoiceRow& row, const std::string& now_text, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return repo::insert_invoice(db, uuid_at(now_text), invoice_no, seq, row, now_text, user_id);
}

Result<void> update_invoice_row(db::Db& db, std::int64_t invoice_id, const InvoiceRow& row, const std::string& now_text,
                                std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return repo::update_invoice(db, invoice_id, row, now_text, user_id);
}

// A person who is both sales person and service man is listed twice, once per role; nothing here
// merges them.
std::vector<InvoiceStaff> invoice_staff_roles(const InvoiceDraft& draft) {
    std::vector<InvoiceStaff> roles;
    if (draft.salesPersonId) roles.push_back({*draft.salesPersonId, repo::StaffRole::sales_person});
    for (auto id : draft.serviceMen) roles.push_back({id, repo::StaffRole::service_man});
    return roles;
}

Result<std::vector<std::int64_t>> write_invoice_children(db::Db& db, std::int64_t invoice_id,
                                                         const std::vector<BuiltLine>& lines,
                                                         const std::vector<LineTotals>& line_totals,
                                                         const std::vector<PaymentLine>& payments,
                                                         const std::vector<InvoiceStaff>& staff,
                                                         const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    // Commissions and reminders outlive the lines they point at, so they are unlinked while those
    // lines still exist; with foreign keys enforced, deleting the lines first could be refused.
    TRY(repo::detach_commissions_from_invoice_lines(db, invoice_id));
    TRY(repo::detach_reminders_from_invoice_lines(db, invoice_id));
    TRY(repo::delete_invoice_lines(db, invoice_id));
    TRY(repo::delete_invoice_payments(db, invoice_id));
    TRY(repo::delete_invoice_staff(db, invoice_id));
    return write_new_invoice_children(db, invoice_id, lines, line_totals, payments, staff, now_text);
}

Result<std::vector<std::int64_t>> write_new_invoice_children(db::Db& db, std::int64_t invoice_id,
                                                             const std::vector<BuiltLine>& lines,
                                                             const std::vector<LineTotals>& line_totals,
                                                             const std::vector<PaymentLine>& payments,
                                                             const std::vector<InvoiceStaff>& staff,
                                                             const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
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
        repo::InvoiceItemValues item;
        item.uuid = uuid_at(now_text);
        item.invoiceId = invoice_id;
        item.lineNo = static_cast<std::int64_t>(i + 1);
        item.kind = to_text(l.kind);
        item.productId = l.productId;
        item.variantId = l.variantId;
        item.description = l.description;
        item.unitId = l.baseUnitId;
        // The quantity is held in base units, with the unit actually sold beside it: 2 boxes of 12
        // are stored as 24000 here, 2000 in saleQtyMilli and 12000 in unitFactorMilli.
        item.qtyMilli = l.baseQtyMilli;
        item.unitPricePaisa = l.unitPricePaisa;
        // The price charged comes from the totals, while unitPricePaisa keeps the line's own
        // price, so the row still shows both afterwards.
        item.chargedPricePaisa = t.chargedPricePaisa;
        item.lineDiscountPaisa = t.lineDiscountPaisa;
        item.lineTotalPaisa = t.lineTotalPaisa;
        item.taxPaisa = t.taxPaisa;
        item.costPaisa = l.unitCostPaisa;
        item.vehicleType = l.vehicleType;
        item.reminderDueDate = l.reminderDueDate;
        item.reminderDueKm = l.reminderDueKm;
        item.staffId = l.staffId;
        item.saleUnitId = l.saleUnitId;
        item.saleQtyMilli = l.saleQtyMilli;
        item.unitFactorMilli = l.unitFactorMilli;
        ids.push_back(TRY(repo::insert_invoice_item(db, item)));
    }
    for (const auto& p : payments) {
        TRY(repo::insert_invoice_payment(db, uuid_at(now_text), invoice_id, p.paymentTypeId, p.amountPaisa, p.reference,
                                         now_text));
    }
    for (const auto& s : staff) TRY(repo::insert_invoice_staff(db, invoice_id, s.staffId, s.role));
    return ids;
}

}  // namespace tdm::invoice
