// The writers of an invoice's own rows: the invoices row (inserted whole or rewritten), its lines,
// payments and staff, the clean-up an edit does before writing them again, and the coupon and
// points redeemed that the row carries. Every check and amount is the invoice engine's; these
// write what they are given.
//
// Invariants:
//  1. The identity columns (uuid, number, seq, business date, warehouse, created_*) are written
//     only by insert_invoice; update_invoice leaves them, coupon_id, loyalty_points_redeemed,
//     job_card_id, edit_count and the deletion columns as they are.
//  2. A staff member holds one role on an invoice once: a repeated pair is ignored.
// REQUIRES (all): connection locked, inside the caller's write transaction. Nothing here commits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/gst_mode.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/staff.h"

namespace tdm::repo {

// The values of one invoices row (identity columns apart).
struct InvoiceRowValues {
    std::string businessDate;
    std::int64_t warehouseId = 0;
    std::string layout;
    std::optional<std::int64_t> customerId;
    std::string walkinName;
    std::string walkinPhone;
    std::optional<std::int64_t> vehicleId;
    std::optional<std::int64_t> odometerKm;
    std::optional<std::int64_t> intervalKm;
    std::optional<std::int64_t> nextDueKm;
    std::optional<std::string> expectedVisitDate;
    std::optional<std::string> gstInvoiceNo;
    bool isGstInvoice = false;
    GstMode gstMode = GstMode::inclusive;
    std::int64_t gstRateBp = 0;
    std::int64_t subtotalPaisa = 0;
    std::int64_t lineDiscountPaisa = 0;  // itemised + line discounts
    std::string invoiceDiscountKind;
    std::int64_t invoiceDiscountValue = 0;
    std::int64_t invoiceDiscountPaisa = 0;
    std::int64_t couponDiscountPaisa = 0;
    std::int64_t loyaltyDiscountPaisa = 0;
    std::int64_t serviceChargesPaisa = 0;
    std::int64_t shippingPaisa = 0;
    std::int64_t taxPaisa = 0;
    std::int64_t roundOffPaisa = 0;
    std::int64_t totalPaisa = 0;
    std::int64_t paidPaisa = 0;
    std::int64_t creditPaisa = 0;
    std::optional<std::int64_t> cashTenderedPaisa;
    std::int64_t changePaisa = 0;
    std::int64_t previousBalancePaisa = 0;
    std::optional<std::string> promissoryDate;
    std::optional<std::int64_t> dockStation;
    std::string additionalText;
    std::string notes;
    // Written by insert_invoice only; an edited row takes them through set_invoice_coupon_and_points.
    std::optional<std::int64_t> couponId;
    std::int64_t loyaltyPointsRedeemed = 0;
};

// The values of one invoice_items row. Prices are per sale unit; qtyMilli is base milli-units.
struct InvoiceItemValues {
    std::string uuid;
    std::int64_t invoiceId = 0;
    std::int64_t lineNo = 0;
    std::string kind;
    std::optional<std::int64_t> productId;
    std::optional<std::int64_t> variantId;
    std::string description;
    std::optional<std::int64_t> unitId;
    std::int64_t qtyMilli = 0;
    std::int64_t unitPricePaisa = 0;
    std::int64_t chargedPricePaisa = 0;
    std::int64_t lineDiscountPaisa = 0;
    std::int64_t lineTotalPaisa = 0;
    std::int64_t taxPaisa = 0;
    std::int64_t costPaisa = 0;
    std::optional<std::string> vehicleType;
    std::optional<std::string> reminderDueDate;
    std::optional<std::int64_t> reminderDueKm;
    std::optional<std::int64_t> staffId;
    std::optional<std::int64_t> saleUnitId;
    std::optional<std::int64_t> saleQtyMilli;
    std::int64_t unitFactorMilli = 1000;
};

// Whether a live invoice other than `except_id` holds the GST number.
Result<bool> gst_invoice_no_taken(db::Db& db, const std::string& gst_invoice_no, std::optional<std::int64_t> except_id);

// Inserts the identity columns with every column update_invoice writes and the coupon and points
// redeemed, in one row write (created_* and updated_* alike). Answers the new id.
Result<std::int64_t> insert_invoice(db::Db& db, const std::string& uuid, const std::string& invoice_no,
                                    std::int64_t seq, const InvoiceRowValues& row, const std::string& now_text,
                                    std::int64_t user_id);
// Rewrites every column but those of invariant 1 and stamps updated_*.
Result<void> update_invoice(db::Db& db, std::int64_t invoice_id, const InvoiceRowValues& row,
                            const std::string& now_text, std::int64_t user_id);
Result<void> set_invoice_coupon_and_points(db::Db& db, std::int64_t invoice_id, std::optional<std::int64_t> coupon_id,
                                           std::int64_t loyalty_points_redeemed);

// Commissions and reminders that point at the invoice's current lines are kept, pointing nowhere.
Result<void> detach_commissions_from_invoice_lines(db::Db& db, std::int64_t invoice_id);
Result<void> detach_reminders_from_invoice_lines(db::Db& db, std::int64_t invoice_id);
Result<void> delete_invoice_lines(db::Db& db, std::int64_t invoice_id);
Result<void> delete_invoice_payments(db::Db& db, std::int64_t invoice_id);
Result<void> delete_invoice_staff(db::Db& db, std::int64_t invoice_id);

// Answers the new line's id.
Result<std::int64_t> insert_invoice_item(db::Db& db, const InvoiceItemValues& item);
Result<void> insert_invoice_payment(db::Db& db, const std::string& uuid, std::int64_t invoice_id,
                                    std::int64_t payment_type_id, std::int64_t amount_paisa,
                                    const std::string& reference, const std::string& now_text);
Result<void> insert_invoice_staff(db::Db& db, std::int64_t invoice_id, std::int64_t staff_id, StaffRole role);

}  // namespace tdm::repo
