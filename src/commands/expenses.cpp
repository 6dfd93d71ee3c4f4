#include "commands/expenses.h"

#include "commands/write.h"
#include "core/entry_bounds.h"
#include "core/instant.h"
#include "core/page.h"
#include "core/text_checks.h"
#include "services/access/auth.h"
#include "services/access/clock_guard.h"
#include "services/business_day.h"
#include "services/invoice/payments.h"
#include "services/ledger/cash_day.h"
#include "services/recurring_expenses.h"
#include "util/text.h"

namespace tdm::commands::expenses {

namespace {

using repo::MoneyKind;
using repo::Recurring;

const char* audit_entity(MoneyKind kind) { return kind == MoneyKind::expense ? "expenses" : "revenues"; }

// Null or empty means today; otherwise a calendar date no later than today.
Result<std::string> money_date(const std::optional<std::string>& typed, const std::string& today) {
    if (!typed || typed->empty()) return today;
    auto day = ledger::canonical_date(*typed);
    if (!day) return AppError::validation("errors.dateFormat");
    if (*day > today) return AppError::validation("errors.dateInFuture");
    return *day;
}

// The input checked in order and made ready to store, for a row of `kind` dated `today` or before.
Result<repo::MoneyWrite> checked_money(WriteScope& w, MoneyKind kind, const MoneyInput& input) {
    repo::MoneyWrite m;
    const std::string today = TRY(business_date(w.db, w.now));
    m.businessDate = TRY(money_date(input.businessDate, today));
    if (input.amountPaisa <= 0) return AppError::validation("errors.paymentAmount");
    TRY(money::require_entry_amount(input.amountPaisa));
    if (!TRY(repo::category_is_usable(w.db, input.categoryId, kind))) return AppError::validation("errors.categoryGone");
    m.paymentTypeId = input.paymentTypeId ? *input.paymentTypeId : TRY(invoice::cash_payment_type_id(w.db));
    if (!TRY(repo::payment_type_usable(w.db, m.paymentTypeId))) return AppError::validation("errors.paymentType");
    if (input.staffId) {
        if (kind != MoneyKind::expense || !TRY(repo::staff_exists(w.db, *input.staffId))) {
            return AppError::validation("errors.staffGone");
        }
    } else if (kind == MoneyKind::revenue && input.recurring != Recurring::none) {
        return AppError::validation("errors.recurring");
    }
    TRY(access::ensure_day_open(w.db, m.businessDate));
    m.reference = TRY(require_max_len(input.reference, text_limits::kExpenseReference));
    m.description = TRY(require_max_len(input.description, text_limits::kExpenseDescription));
    m.categoryId = input.categoryId;
    m.amountPaisa = input.amountPaisa;
    m.staffId = input.staffId;
    m.recurring = input.recurring;
    m.at = w.at;
    m.userId = w.user_id.value_or(0);
    return m;
}

Result<repo::MoneyRow> live_row(db::Db& db, MoneyKind kind, std::int64_t id) {
    auto row = TRY(repo::load_money_row(db, kind, id));
    if (!row) return AppError::not_found();
    return *row;
}

Result<repo::MoneyRow> edit_money(WriteScope& w, MoneyKind kind, std::int64_t id, const repo::MoneyWrite& m,
                                  const std::string& why) {
    const auto before = TRY(live_row(w.db, kind, id));
    // A row in a closed day can neither be changed in place nor moved out of it.
    TRY(access::ensure_day_open(w.db, before.businessDate));
    TRY(repo::update_money(w.db, kind, id, m));
    const auto after = TRY(live_row(w.db, kind, id));
    TRY(w.audit({"update", audit_entity(kind), id, wire::write(before), wire::write(after), why}));
    return after;
}

Result<repo::MoneyRow> create_money(WriteScope& w, MoneyKind kind, const repo::MoneyWrite& m) {
    const std::int64_t id = TRY(repo::insert_money(w.db, kind, new_ulid_at(w.at), m));
    if (kind == MoneyKind::expense && m.recurring != Recurring::none) {
        const std::string today = TRY(business_date(w.db, w.now));
        TRY(recurring_expenses::run_recurring_expenses(w.db, today, w.at));
    }
    TRY(w.audit({"create", audit_entity(kind), id, std::nullopt,
                 Json{{"amountPaisa", m.amountPaisa}, {"date", m.businessDate}}, std::nullopt}));
    return live_row(w.db, kind, id);
}

// The filter's dates checked and its search made a pattern.
Result<repo::MoneyQuery> money_query(const MoneyFilter& f) {
    repo::MoneyQuery q;
    for (auto [typed, out] : {std::pair{&f.dateFrom, &q.dateFrom}, std::pair{&f.dateTo, &q.dateTo}}) {
        if (!*typed || (*typed)->empty()) continue;
        auto day = ledger::canonical_date(**typed);
        if (!day) return AppError::validation("errors.dateFormat");
        *out = *day;
    }
    q.categoryId = f.categoryId;
    if (!text::trim(f.q).empty()) q.pattern = escape_like(f.q);
    const auto paging = clamp_paging(f.limit, f.offset);
    q.limit = paging.limit;
    q.offset = paging.offset;
    return q;
}

// Best effort: copies due today appear in the list without waiting for a day close; a refused
// clock or a failure only means they come later.
void make_due_copies(AppState& state, const Caller& caller) {
    (void)run_write(state, caller, [&](WriteScope& w) -> Result<std::int64_t> {
        const std::string today = TRY(business_date(w.db, w.now));
        return recurring_expenses::run_recurring_expenses(w.db, today, w.at);
    });
}

}  // namespace

Result<std::vector<repo::MoneyCategory>> money_categories(AppState& state, MoneyKind kind) {
    auto conn = state.lock_db();
    return repo::list_money_categories(*conn, kind);
}

Result<std::vector<repo::MoneyCategory>> save_money_category(AppState& state, const Caller& caller,
                                                             std::optional<std::int64_t> id, MoneyKind kind,
                                                             std::string name, bool isActive) {
    const std::string clean = TRY(require_text(name, text_limits::kExpenseCategoryName, "errors.nameRequired"));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::MoneyCategory>> {
        if (TRY(repo::category_name_taken(w.db, kind, clean, id))) return AppError::validation("errors.categoryTaken");
        if (id) {
            if (!TRY(repo::update_category(w.db, *id, kind, clean, isActive, w.at))) return AppError::not_found();
        } else {
            TRY(repo::insert_category(w.db, new_ulid_at(w.at), kind, clean, isActive, w.at));
        }
        TRY(w.audit({"save", "expense_category", id.value_or(0), std::nullopt,
                     Json{{"kind", repo::category_kind(kind)}, {"name", clean}}, std::nullopt}));
        return repo::list_money_categories(w.db, kind);
    });
}

Result<repo::MoneyPage> list_money(AppState& state, const Caller& caller, MoneyKind kind, MoneyFilter filter) {
    if (kind == MoneyKind::expense) make_due_copies(state, caller);
    const auto query = TRY(money_query(filter));
    auto conn = state.lock_db();
    return repo::money_page(*conn, kind, query);
}

Result<repo::MoneyRow> save_money(AppState& state, const Caller& caller, MoneyKind kind,
                                  std::optional<std::int64_t> id, MoneyInput input, std::string reason) {
    std::string why;
    if (id) {
        TRY(access::require_permission(state, caller.now, access::Permission::canEditExpense));
        why = TRY(require_reason(reason));
    }
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::MoneyRow> {
        const auto m = TRY(checked_money(w, kind, input));
        return id ? edit_money(w, kind, *id, m, why) : create_money(w, kind, m);
    });
}

Result<wire::Unit> delete_money(AppState& state, const Caller& caller, MoneyKind kind, std::int64_t id,
                                std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        const auto before = TRY(live_row(w.db, kind, id));
        TRY(access::ensure_day_open(w.db, before.businessDate));
        TRY(repo::soft_delete_money(w.db, kind, id, w.at, caller.user.id, why));
        TRY(w.audit({"delete", audit_entity(kind), id, wire::write(before), std::nullopt, why}));
        return wire::Unit{};
    });
}

}  // namespace tdm::commands::expenses
