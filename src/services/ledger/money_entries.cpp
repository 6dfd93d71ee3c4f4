/*
 * Saves and deletes expenses and revenues and keeps their categories, with one set of functions
 * serving both kinds of row. A save has checked_money turn the request into a complete row, then
 * inserts or updates it, reads it back and writes an audit entry. A delete loads the live row
 * first, since the day check, the audit entry and the answer all need it. The public functions run
 * inside the caller's write transaction, so an error halfway leaves it to the caller to undo the
 * earlier writes.
 */
#include "services/ledger/money_entries.h"

#include "core/entry_bounds.h"
#include "core/text_checks.h"
#include "core/wire.h"
#include "db/contracts.h"
#include "db/repo/staff.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "services/catalog/payment_types.h"
#include "services/ledger/cash_day.h"
#include "services/ledger/recurring_expenses.h"

namespace tdm::ledger {

namespace {

using repo::MoneyKind;
using repo::Recurring;

// Null or empty means today; otherwise a calendar date no later than today.
Result<std::string> money_date(const std::optional<std::string>& typed, const std::string& today) {
    if (!typed || typed->empty()) return today;
    auto day = canonical_date(*typed);
    if (!day) return AppError::validation("errors.dateFormat");
    // Dates in this form sort as text, so a plain comparison is enough. Today itself passes and
    // tomorrow is refused.
    if (*day > today) return AppError::validation("errors.dateInFuture");
    return *day;
}

// The request checked in order and made ready to store, for a row of `kind` dated today or before.
Result<repo::MoneyWrite> checked_money(db::Db& db, MoneyKind kind, const MoneyRequest& input, Instant now,
                                       const std::string& at, std::optional<std::int64_t> user_id) {
    repo::MoneyWrite m;
    const std::string today = TRY(business_date(db, now));
    m.businessDate = TRY(money_date(input.businessDate, today));
    if (input.amountPaisa <= 0) return AppError::validation("errors.paymentAmount");
    TRY(money::require_entry_amount(input.amountPaisa));
    if (!TRY(repo::category_is_usable(db, input.categoryId, kind))) return AppError::validation("errors.categoryGone");
    // The default cash type is checked just like a typed id, so it too can fail with
    // errors.paymentType.
    m.paymentTypeId = input.paymentTypeId ? *input.paymentTypeId : TRY(catalog::cash_payment_type_id(db));
    if (!TRY(repo::payment_type_usable(db, m.paymentTypeId))) return AppError::validation("errors.paymentType");
    if (input.staffId) {
        // A revenue with a staff id is refused without a lookup, whatever its recurring setting.
        // The recurring test below is therefore reached only when no staff id is given.
        if (kind != MoneyKind::expense || !TRY(repo::staff_exists(db, *input.staffId))) {
            return AppError::validation("errors.staffGone");
        }
    } else if (kind == MoneyKind::revenue && input.recurring != Recurring::none) {
        return AppError::validation("errors.recurring");
    }
    // The day tested is the row's own date, not today, so an entry dated back into a closed day is
    // refused.
    TRY(access::ensure_day_open(db, m.businessDate));
    m.reference = TRY(require_max_len(input.reference, text_limits::kExpenseReference));
    m.description = TRY(require_max_len(input.description, text_limits::kExpenseDescription));
    m.categoryId = input.categoryId;
    m.amountPaisa = input.amountPaisa;
    m.staffId = input.staffId;
    m.recurring = input.recurring;
    m.at = at;
    // A missing user is stored as 0.
    m.userId = user_id.value_or(0);
    return m;
}

const char* audit_entity(MoneyKind kind) { return kind == MoneyKind::expense ? "expenses" : "revenues"; }

// Turns an absent row into NotFound, so callers can use the result without testing it for empty.
Result<repo::MoneyRow> live_row(db::Db& db, MoneyKind kind, std::int64_t id) {
    auto row = TRY(repo::load_money_row(db, kind, id));
    if (!row) return AppError::not_found();
    return *row;
}

}  // namespace

Result<SavedMoney> save_money_row(db::Db& db, MoneyKind kind, std::optional<std::int64_t> id,
                                  const MoneyRequest& request, const std::string& reason, Instant now,
                                  const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // This covers the day the row is going to. For an update the day it sits in now is checked
    // further down, so moving a row needs both days open.
    const auto m = TRY(checked_money(db, kind, request, now, at, user_id));
    SavedMoney saved;
    saved.businessDate = m.businessDate;
    if (id) {
        saved.before = TRY(live_row(db, kind, *id));
        // A row in a closed day can neither be changed in place nor moved out of it.
        TRY(access::ensure_day_open(db, saved.before->businessDate));
        TRY(repo::update_money(db, kind, *id, m));
        // The row is read again so that the audit entry and the answer hold what was stored, not
        // what was requested.
        saved.after = TRY(live_row(db, kind, *id));
        TRY(audit::write_audit(db, at, user_id,
                               {"update", audit_entity(kind), *id, wire::write(*saved.before), wire::write(saved.after),
                                reason}));
        return saved;
    }
    const std::int64_t new_id = TRY(repo::insert_money(db, kind, new_ulid_at(at), m));
    // The new row is inserted before the run so that the run can find it. The run gets today's
    // business date, not the row's own, which may be earlier. If it fails, the save fails with it.
    if (kind == MoneyKind::expense && m.recurring != Recurring::none) {
        const std::string today = TRY(business_date(db, now));
        TRY(recurring_expenses::run_recurring_expenses(db, today, at));
    }
    // Reading the row only after the recurring run lets saved.after show whatever that run changed
    // on it.
    saved.after = TRY(live_row(db, kind, new_id));
    // A new row is logged with its amount and date alone, and `reason` is not used; an update logs
    // the whole row before and after together with the reason.
    TRY(audit::write_audit(db, at, user_id,
                           {"create", audit_entity(kind), saved.after.id, std::nullopt,
                            Json{{"amountPaisa", request.amountPaisa}, {"date", saved.businessDate}}, std::nullopt}));
    return saved;
}

Result<repo::MoneyRow> delete_money_row(db::Db& db, MoneyKind kind, std::int64_t id, const std::string& why,
                                        const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto before = TRY(live_row(db, kind, id));
    // Without this check a delete could change the figures of a day that is already closed.
    TRY(access::ensure_day_open(db, before.businessDate));
    TRY(repo::soft_delete_money(db, kind, id, at, user_id, why));
    TRY(audit::write_audit(db, at, user_id,
                           {"delete", audit_entity(kind), id, wire::write(before), std::nullopt, why}));
    // The answer is the row as it stood before the delete, so the caller still has its date and
    // amount at hand.
    return before;
}

Result<void> save_money_category(db::Db& db, std::optional<std::int64_t> id, MoneyKind kind, const std::string& name,
                                 bool is_active, const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // The name is tested ahead of both branches, so a clash is reported before anything is
    // written, even when the id turns out to be unknown.
    if (TRY(repo::category_name_taken(db, kind, name, id))) return AppError::validation("errors.categoryTaken");
    if (id) {
        // The update reports whether it found a row. When it did not, the function leaves here and
        // no audit entry is written.
        if (!TRY(repo::update_category(db, *id, kind, name, is_active, at))) return AppError::not_found();
    } else {
        TRY(repo::insert_category(db, new_ulid_at(at), kind, name, is_active, at));
    }
    // A new category's entry names no id.
    return audit::write_audit(db, at, user_id,
                              {"save", "expense_category", id.value_or(0), std::nullopt,
                               Json{{"kind", repo::category_kind(kind)}, {"name", name}}, std::nullopt});
}

}  // namespace tdm::ledger
