// Building and checking a sale: build_invoice resolves every line, prices the bill, checks the
// user's discount limit, applies coupon and loyalty, assembles and checks the payments and checks
// customer, staff, bay and vehicle, in a fixed order; the first failed check ends the build, so
// the order is the order in which a user meets the checks.
//
// One build serves the preview (saving off), a new sale and an edit (saving on); saving turns two
// notices into refusals: "pos.serialsNeeded" becomes "errors.serialsCount", and credit the bill
// may not give is the warning "pos.mustPayInFull" in a preview and "errors.unpaid" on a save.
//
// REQUIRES: connection locked (and a save's write transaction open when saving). It writes nothing
// and may be called any number of times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/invoice_draft.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/settings.h"
#include "services/invoice/coupon.h"
#include "services/invoice/lines.h"
#include "services/invoice/math.h"
#include "services/invoice/payments.h"

namespace tdm::repo {
struct StoredInvoice;
}

namespace tdm::invoice {

struct BuiltInvoice {
    std::optional<std::int64_t> nextDueKm;
    std::optional<std::int64_t> dailyKm;
    std::optional<AppliedCoupon> coupon;
    std::vector<BuiltLine> lines;        // one per draft line, in line order
    std::vector<ResolvedLine> resolved;  // one per draft line, in line order
    Totals totals;
    std::vector<PaymentLine> payments;  // as assembled
    std::vector<Warning> warnings;      // line warnings by line, then bill warnings
    PaymentTotals paymentTotals;
    std::int64_t previousBalancePaisa = 0;
    std::optional<BillGst> gst;  // none when the bill is no GST invoice
    std::int64_t loyaltyPointsRedeemed = 0;
    std::int64_t loyaltyDiscountPaisa = 0;
    std::int64_t loyaltyPointsEarned = 0;
    std::int64_t exchangeUsedPaisa = 0;
    std::int64_t exchangeLeftPaisa = 0;
    std::optional<std::string> expectedVisitDate;  // "YYYY-MM-DD"
    // What the bill was built with, so that its save reads them no second time.
    repo::InvoiceSettings settings;
    std::int64_t warehouseId = 0;
};

// What a build is for: a save turns the two notices above into refusals; an edit names the stored
// row of the invoice being edited (its warehouse, its own stock, washes, points, coupon use and
// balance share count as given back).
struct BuildFor {
    bool saving = false;
    const repo::StoredInvoice* editing = nullptr;
};

// `business_date` is "YYYY-MM-DD".
Result<BuiltInvoice> build_invoice(db::Db& db, const InvoiceDraft& draft, const std::string& business_date,
                                   std::int64_t user_id, Role role, BuildFor purpose);

}  // namespace tdm::invoice
