/*
 * Prices a draft through build_invoice and adds the customer figures shown beside it. The business
 * day is settled first because build_invoice needs it. The balance then combines figures from the
 * built invoice with the store-credit and collection amounts of the draft itself.
 */
#include "services/invoice/preview.h"

#include <string>

#include "core/money.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/invoice/invoices.h"
#include "services/business_day.h"
#include "services/catalog/payment_types.h"
#include "services/invoice/coupon.h"
#include "services/invoice/payments.h"
#include "services/modules.h"

namespace tdm::invoice {

namespace {

// The part of the bill the customer pays from store credit (0 for a sale paid in full).
Result<std::int64_t> store_credit_part(db::Db& db, const InvoiceDraft& draft) {
    // A draft paid in full counts as 0 even if it still lists payment lines.
    if (draft.payInFull) return std::int64_t{0};
    const auto store_credit = TRY(catalog::store_credit_payment_type_id(db));
    // A shop without a store-credit type gets 0, not an error.
    if (!store_credit) return std::int64_t{0};
    std::int64_t part = 0;
    for (const auto& p : draft.payments) {
        if (p.paymentTypeId == *store_credit) part += p.amountPaisa;
    }
    return part;
}

}  // namespace

Result<BillPreview> preview_bill(db::Db& db, const InvoiceDraft& draft, std::optional<std::int64_t> editing_id,
                                 const UserPublic& user, Instant now) {
    TDM_REQUIRES_LOCK(db);
    std::optional<repo::StoredInvoice> editing;
    std::string day;
    if (editing_id) {
        editing = TRY(repo::load_invoice_row(db, *editing_id));
        day = TRY(stored_date(editing->businessDate));
    } else {
        day = TRY(business_date(db, now));
    }
    BillPreview preview;
    // The pointer refers to the local `editing`, which lives until this function returns; null
    // means a new bill.
    preview.built = TRY(build_invoice(db, draft, day, user.id, user.role, {.editing = editing ? &*editing : nullptr}));
    const std::int64_t store_credit = TRY(store_credit_part(db, draft));

    const auto& built = preview.built;
    // A previous balance of 10000, credit of 5000, store credit of 2000 and 4000 collected leave
    // 13000.
    const std::int64_t owed = TRY(money::checked_add(built.previousBalancePaisa, built.paymentTotals.creditPaisa));
    preview.balanceAfterPaisa =
        TRY(money::checked_sub(TRY(money::checked_add(owed, store_credit)), draft.collectPreviousPaisa));
    if (draft.customerId && TRY(modules::is_module_on(db, Module::loyalty))) {
        preview.loyaltyPointsAvailable = TRY(available_loyalty_points(db, *draft.customerId, editing_id));
    }
    return preview;
}

}  // namespace tdm::invoice
