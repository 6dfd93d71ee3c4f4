/*
 * Rebuilds an editable draft from a stored invoice. The invoice row is loaded first and a deleted
 * one is refused; then each stored item becomes a draft line, with its serials, tyre positions and
 * membership fetched by item id. Header fields are copied across, followed by payments, staff and
 * links such as the job card and coupon. Everything is read under the caller's lock, and nothing
 * is written.
 */
#include "db/repo/invoice/sales_records_drafts.h"

#include <optional>
#include <string>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// The name may match several services, so an active one is preferred and then the lowest id. An
// inactive service is still found when no active one has the name.
constexpr std::string_view kFreeServiceByName =
    "SELECT id FROM free_services WHERE name = ?1 ORDER BY is_active DESC, id LIMIT 1";
constexpr std::string_view kLineSerials =
    "SELECT s.serial FROM invoice_item_lots l JOIN serials s ON s.id = l.serial_id "
    "WHERE l.invoice_item_id = ?1 ORDER BY l.id";
constexpr std::string_view kLineTyrePositions =
    "SELECT position FROM vehicle_tyres_fitted WHERE invoice_item_id = ?1 ORDER BY id";
constexpr std::string_view kLineMembership =
    "SELECT membership_id FROM membership_usage WHERE invoice_item_id = ?1 AND reversed_at IS NULL LIMIT 1";
constexpr std::string_view kCollectedPrevious =
    "SELECT amount_paisa, payment_type_id FROM customer_payments WHERE invoice_id = ?1 AND deleted_at IS NULL "
    "LIMIT 1";
constexpr std::string_view kJobCardOfInvoice = "SELECT id FROM job_cards WHERE invoice_id = ?1";
constexpr std::string_view kCouponCodeOfInvoice =
    "SELECT c.code FROM invoices i JOIN coupons c ON c.id = i.coupon_id WHERE i.id = ?1";
constexpr std::string_view kPointsRedeemed = "SELECT loyalty_points_redeemed FROM invoices WHERE id = ?1";

Result<std::vector<std::string>> texts_of(db::Db& db, std::string_view sql, std::int64_t id) {
    auto s = TRY(db.prepare(sql));
    s.bind_all(id);
    return db::text_column(s, "invoice draft texts");
}

// Runs several small queries per item, so the cost of a draft grows with its number of lines.
Result<invoice::DraftLine> draft_line(db::Db& db, const StoredItem& item) {
    invoice::DraftLine line;
    line.kind = item.kind;
    line.variantId = item.variantId;
    // The service id is recovered from the line's description, which must equal the service name.
    // If no service has that name now, the id stays empty.
    if (item.kind == LineKind::free_service)
        line.freeServiceId = TRY(db.query_int(kFreeServiceByName, item.description));
    line.qtyMilli = item.saleQtyMilli;
    line.unitPricePaisa = item.unitPricePaisa;
    // A discounted price is set only when the line was charged below its unit price: 50000 charged
    // at 45000 gives 45000, while 50000 charged at 50000 leaves it unset.
    if (item.chargedPricePaisa < item.unitPricePaisa) line.discountedPricePaisa = item.chargedPricePaisa;
    line.lineDiscountPaisa = item.lineDiscountPaisa;
    line.vehicleType = item.vehicleType;
    line.serials = TRY(texts_of(db, kLineSerials, item.id));
    // Only a service line without a variant carries its own text into the draft. For other lines
    // the stored description is not copied.
    if (item.kind == LineKind::service && !item.variantId) line.description = item.description;
    line.staffId = item.staffId;
    line.tyrePositions = TRY(texts_of(db, kLineTyrePositions, item.id));
    // Reversed usage is ignored, so a line whose membership use was undone comes back without a
    // membership.
    line.membershipId = TRY(db.query_int(kLineMembership, item.id));
    line.saleUnitId = item.saleUnitId;
    return line;
}

void map_header(const StoredInvoice& row, invoice::InvoiceDraft& draft) {
    // Any stored layout other than "retail" maps to service, including an unknown or empty one.
    draft.layout = row.layout == "retail" ? PosLayout::retail : PosLayout::service;
    draft.customerId = row.customerId;
    draft.walkinName = row.walkinName;
    draft.walkinPhone = row.walkinPhone;
    draft.vehicleId = row.vehicleId;
    draft.odometerKm = row.odometerKm;
    draft.intervalKm = row.intervalKm;
    draft.gstInvoice = row.isGstInvoice;
    draft.gstInvoiceNo = row.gstInvoiceNo.value_or("");
    draft.invoiceDiscountKind = invoice::discount_kind_from_text(row.invoiceDiscountKind);
    draft.invoiceDiscountValue = row.invoiceDiscountValue;
    draft.serviceChargesPaisa = row.serviceChargesPaisa;
    draft.shippingPaisa = row.shippingPaisa;
    draft.cashTenderedPaisa = row.cashTenderedPaisa;
    draft.promissoryDate = row.promissoryDate;
    draft.dockStation = row.dockStation;
    draft.additionalText = row.additionalText;
    draft.notes = row.notes;
}

}  // namespace

Result<invoice::InvoiceDraft> draft_from_invoice(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    auto row = TRY(load_invoice_row(db, invoice_id));
    // Checked before anything else is loaded, so a deleted invoice looks the same to the caller as
    // one that is not found.
    if (row.deletedAt) return AppError::not_found();
    invoice::InvoiceDraft draft;
    for (const auto& item : TRY(load_invoice_items(db, invoice_id))) draft.lines.push_back(TRY(draft_line(db, item)));
    auto staff = TRY(load_invoice_staff(db, invoice_id));
    {
        auto s = TRY(db.prepare(kCollectedPrevious));
        s.bind_all(invoice_id);
        // With no live customer payment tied to the invoice, both collectPrevious fields keep
        // their defaults.
        if (TRY(s.step())) {
            db::RowReader r(s);
            draft.collectPreviousPaisa = r.integer();
            draft.collectPreviousTypeId = r.opt_integer();
            TRY(r.done("customer_payments"));
        }
    }
    map_header(row, draft);
    for (const auto& payment : TRY(load_invoice_payments(db, invoice_id))) {
        draft.payments.push_back({payment.paymentTypeId, payment.amountPaisa, payment.reference});
    }
    // The draft holds a single sales person, so only the one chosen by first_sales_person is kept,
    // whereas all service men are copied in the order loaded.
    if (auto seller = first_sales_person(staff)) draft.salesPersonId = seller->staffId;
    for (const auto& entry : staff) {
        if (entry.role == StaffRole::service_man) draft.serviceMen.push_back(entry.staffId);
    }
    draft.jobCardId = TRY(db.query_int(kJobCardOfInvoice, invoice_id));
    // An invoice without a coupon yields no row from the inner join, which becomes an empty code.
    draft.couponCode = TRY(db.query_text(kCouponCodeOfInvoice, invoice_id)).value_or("");
    draft.loyaltyPointsRedeem = TRY(db.query_int(kPointsRedeemed, invoice_id)).value_or(0);
    // The stored payments were already copied with their amounts, so the draft states them
    // explicitly instead of asking for the full sum.
    draft.payInFull = false;
    draft.exchangeCreditPaisa = 0;
    return draft;
}

}  // namespace tdm::repo
