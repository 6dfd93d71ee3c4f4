/*
 * Checks one opening balance request, stores it as a line on the customer's account and brings the
 * stored balance and the audit trail into step with it. Every check stands before the insert, so a
 * refused request writes nothing. The date goes on in its canonical spelling, which the later
 * comparison, the stored line, the audit entry and the answer all share.
 */
#include "services/ledger/opening_balances.h"

#include "core/calendar.h"
#include "core/entry_bounds.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/ledger/accounts.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "services/customers/customer_balance.h"
#include "services/ledger/customer_payments.h"
#include "util/text.h"

namespace tdm::ledger {

namespace {

// A calendar date written exactly "YYYY-MM-DD".
std::optional<calendar::Date> calendar_date(std::string_view text) {
    // Ten characters is the whole form, so a date with a time or other text behind it is refused
    // before the parse.
    if (text.size() != 10) return std::nullopt;
    return calendar::leading_date(text);
}

}  // namespace

Result<StoredOpening> add_opening_balance(db::Db& db, const OpeningRequest& request, Instant now, const std::string& at,
                                          std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(require_customer(db, request.customerId));
    auto as_of = calendar_date(text::trim(request.asOfDate));
    if (!as_of) return AppError::validation("errors.dateFormat");
    // Only zero is refused here; amounts of either sign go on to the bounds check.
    if (request.amountPaisa == 0) return AppError::validation("errors.openingBalance");
    TRY(money::require_entry_amount(request.amountPaisa));
    const std::string today = TRY(business_date(db, now));
    StoredOpening stored{.asOfDate = calendar::date_text(*as_of)};
    // Both dates are canonical text, so comparing strings compares days: "2024-02-01" sorts before
    // "2024-10-01".
    if (stored.asOfDate > today) return AppError::validation("errors.openingBalance");
    const std::string note = TRY(require_max_len(request.note, text_limits::kOpeningBalanceNote));
    stored.openingId = TRY(repo::insert_opening_balance(db, {.uuid = new_ulid_at(at),
                                                             .customerId = request.customerId,
                                                             .amountPaisa = request.amountPaisa,
                                                             .asOfDate = stored.asOfDate,
                                                             .note = note,
                                                             .at = at,
                                                             .createdBy = user_id}));
    // Runs after the insert so that the balance takes in the new line.
    TRY(balance::update_customer_balance(db, request.customerId, at));
    TRY(audit::write_audit(db, at, user_id,
                           {"opening_balance", "customer", request.customerId, std::nullopt,
                            Json{{"amountPaisa", request.amountPaisa},
                                 {"asOf", stored.asOfDate},
                                 {"openingId", stored.openingId}},
                            std::nullopt}));
    return stored;
}

}  // namespace tdm::ledger
