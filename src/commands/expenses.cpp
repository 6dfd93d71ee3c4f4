/*
 * Lists, saves and deletes expenses and other income, with a MoneyKind passed down to the ledger
 * and repository calls to tell the two apart. Input is checked first, outside any transaction; the
 * change then runs inside run_write, and its answer is produced from that same transaction.
 * Listing works the other way round for expenses: a small write adds the recurring copies that are
 * due, and only then is the connection locked for reading the page. The table entry's guard covers
 * the ordinary case, while editing a stored row asks for a further permission in the command body.
 */
#include "commands/expenses.h"

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/instant.h"
#include "core/page.h"
#include "core/text_checks.h"
#include "services/access/auth.h"
#include "services/business_day.h"
#include "services/ledger/cash_day.h"
#include "services/ledger/money_entries.h"
#include "services/ledger/recurring_expenses.h"
#include "util/text.h"

namespace tdm::commands::expenses_commands {

namespace {

using repo::MoneyKind;

// Copies the fields across without checking them, so ranges and lengths are not enforced at this
// point. Designated initializers have to follow the order in which MoneyRequest declares its
// members; reordering either side alone does not compile.
ledger::MoneyRequest money_request(const MoneyInput& input) {
    return {.businessDate = input.businessDate,
            .categoryId = input.categoryId,
            .amountPaisa = input.amountPaisa,
            .paymentTypeId = input.paymentTypeId,
            .reference = input.reference,
            .description = input.description,
            .staffId = input.staffId,
            .recurring = input.recurring};
}

// The filter's dates checked and its search made a pattern.
Result<repo::MoneyQuery> money_query(const MoneyFilter& f) {
    repo::MoneyQuery q;
    // Each pair joins a typed date to the query field it fills, so both bounds go through the same
    // steps. The pairs hold pointers, which lets the loop write into q.
    for (auto [typed, out] : {std::pair{&f.dateFrom, &q.dateFrom}, std::pair{&f.dateTo, &q.dateTo}}) {
        // The null test must come first, because the second test dereferences the optional. A
        // skipped date leaves its bound in q as it was initialised, so with only dateFrom typed
        // the list is open towards later days.
        if (!*typed || (*typed)->empty()) continue;
        // The canonical form is what goes into the query, not the text as typed; a date that has
        // none is refused instead of being ignored, which would silently widen the list.
        auto day = ledger::canonical_date(**typed);
        if (!day) return AppError::validation("errors.dateFormat");
        *out = *day;
    }
    q.categoryId = f.categoryId;
    // Trimming here only decides whether there is a search: three spaces set no pattern.
    // escape_like is there so that wildcard characters typed by the user are matched as ordinary
    // text.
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
        // The business date is read inside the write that makes the copies. If it cannot be had,
        // TRY leaves the body before any copy is made.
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
    // The checked text in clean is what gets saved; the typed name is not used after this line.
    const std::string clean = TRY(require_text(name, text_limits::kExpenseCategoryName, "errors.nameRequired"));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::MoneyCategory>> {
        TRY(ledger::save_money_category(w.db, id, kind, clean, isActive, w.at, caller.user.id));
        return repo::list_money_categories(w.db, kind);
    });
}

Result<repo::MoneyPage> list_money(AppState& state, const Caller& caller, MoneyKind kind, MoneyFilter filter) {
    TRY(require_search_text(filter.q));
    // Has to come before lock_db below: the copies are written by a run_write of their own, and
    // the page read afterwards then includes them. It also precedes the date check, so a list
    // refused for a malformed date may still have made its copies.
    if (kind == MoneyKind::expense) make_due_copies(state, caller);
    const auto query = TRY(money_query(filter));
    auto conn = state.lock_db();
    return repo::money_page(*conn, kind, query);
}

Result<repo::MoneyRow> save_money(AppState& state, const Caller& caller, MoneyKind kind, std::optional<std::int64_t> id,
                                  MoneyInput input, std::string reason) {
    std::string why;
    // An id means an edit. The table guard only asked for canSeeExpenses, so the stronger
    // permission is checked here, before run_write, as the access check works on the state itself.
    // For a new entry why stays empty whatever reason was sent.
    if (id) {
        TRY(access::require_permission(state, caller.now, access::Permission::canEditExpense));
        why = TRY(require_reason(reason));
    }
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::MoneyRow> {
        const auto saved =
            TRY(ledger::save_money_row(w.db, kind, id, money_request(input), why, w.now, w.at, caller.user.id));
        return saved.after;
    });
}

Result<wire::Unit> delete_money(AppState& state, const Caller& caller, MoneyKind kind, std::int64_t id,
                                std::string reason) {
    // No permission check is needed in the body as in save_money: the table entry already asks for
    // canDeleteExpense.
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        TRY(ledger::delete_money_row(w.db, kind, id, why, w.at, caller.user.id));
        return wire::Unit{};
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // A category change also marks "money" as stale, since the money list can be searched by
    // category name.
    return {
        bind_command<&money_categories>("money_categories", needs(access::Permission::canSeeExpenses), {"kind"})
            .reads(),
        bind_command<&save_money_category>("save_money_category", needs(access::Permission::canSeeExpenses),
                                           {"id", "kind", "name", "isActive"})
            .writing({"moneyCategories", "money"}),
        bind_command<&list_money>("list_money", needs(access::Permission::canSeeExpenses), {"kind", "filter"}).reads(),
        // A new entry; an edit of a stored one needs canEditExpense as well, which the command decides.
        bind_command<&save_money>("save_money", needs(access::Permission::canSeeExpenses),
                                  {"kind", "id", "input", "reason"})
            .writing(stale::cash()),
        bind_command<&delete_money>("delete_money", needs(access::Permission::canDeleteExpense),
                                    {"kind", "id", "reason"})
            .writing(stale::cash()),
    };
}

}  // namespace tdm::commands::expenses_commands
