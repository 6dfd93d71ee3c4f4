/*
 * Builds the list of reminders to work and the tab counts from one business date. load_due_list
 * first tries to bring the stored schedule up to date in a write transaction of its own, gives up
 * the lock, takes it again and hands over to read_due_list. That function turns the raw filter
 * into a query with a date bound, escaped patterns and a plate key, then fetches the rows and
 * counts each kind. A failed refresh costs only freshness, while a failed read goes back to the
 * caller.
 */
#include "services/ledger/customer_due_list.h"

#include <array>
#include <string_view>

#include "core/calendar.h"
#include "core/plate.h"
#include "core/text_checks.h"
#include "core/wire.h"
#include "db/contracts.h"
#include "db/repo/ledger/reminder_rules.h"
#include "services/access/clock_guard.h"
#include "services/app_state.h"
#include "services/business_day.h"
#include "services/ledger/reminders.h"
#include "util/text.h"

namespace tdm::ledger {

namespace {

constexpr std::array<std::string_view, 5> kKinds{"service_due", "rotation_due", "product_due", "dormant", "credit_due"};

bool known_kind(const std::string& kind) {
    for (auto k : kKinds) {
        if (k == kind) return true;
    }
    return false;
}

// `date` plus the kind's days early, as "YYYY-MM-DD".
Result<std::string> with_days_before(db::Db& db, std::string_view kind, const std::string& today) {
    auto date = calendar::leading_date(today);
    if (!date) return AppError::internal("business date is no date: " + today);
    // With today at 2024-05-01 and 7 days early the bound is 2024-05-08. The sum can leave the
    // calendar, so it is tested before it is written as text.
    auto bound = calendar::add_days(*date, TRY(repo::reminder_days_before(db, kind)));
    if (!bound) return AppError::internal("due bound leaves the calendar");
    return calendar::date_text(*bound);
}

// Best effort: any failure (the clock gate, a busy database, a rebuild fault) leaves the schedule
// as it was and the list is read as stored. With nothing marked for a rebuild the schedule is
// already what a rebuild would write, and no write transaction is opened.
void refresh_schedule(AppState& state, Instant now) {
    auto conn = state.lock_db();
    auto pending = reminders::pending_rebuild(*conn);
    // Only a successful, empty answer ends the refresh here; when the look itself fails, the
    // rebuild is still tried.
    if (pending && pending->empty()) return;
    auto tx = db::WriteTx::begin(*conn);
    if (!tx) return;
    // The clock gate stands inside the transaction and ahead of the rebuild. Each early return
    // from here on skips the commit, so a half-done rebuild is not kept.
    if (!access::require_writable(*conn, state, now)) return;
    if (!reminders::refresh_reminder_schedule(*conn, instant_text(now))) return;
    (void)tx->commit();
}

Result<repo::DueQuery> due_query(db::Db& db, const DueFilter& f, const std::string& today) {
    if (!known_kind(f.kind)) return AppError::validation("errors.dueKind");
    repo::DueQuery q;
    q.kind = f.kind;
    q.today = today;
    q.includeDismissed = f.includeDismissed;
    if (f.dateTo && !f.dateTo->empty()) {
        auto date = calendar::leading_date(*f.dateTo);
        // The length test refuses text that goes on after a date, such as 2024-05-01T00:00 with
        // its 16 characters.
        if (!date || f.dateTo->size() != 10) return AppError::validation("errors.dateFormat");
        q.dateTo = calendar::date_text(*date);
    } else {
        q.dateTo = TRY(with_days_before(db, f.kind, today));
    }
    if (f.dateFrom && !f.dateFrom->empty()) q.dateFrom = f.dateFrom;
    q.vehicleType = f.vehicleType;
    const std::string area = text::trim(f.area);
    if (!area.empty()) q.areaPattern = escape_like(area);
    const std::string search = text::trim(f.q);
    // One search text feeds both the name pattern and the plate key. The plate is normalized
    // first, because it is compared as a key and not as typed.
    if (!search.empty()) {
        q.namePattern = escape_like(search);
        q.plateKey = plate::normalize_reg_no(search).vehicle_key;
    }
    return q;
}

}  // namespace

std::string wire_read(const Json& j, KindCount& out) {
    if (!j.is_array() || j.size() != 2) return wire::invalid_type(j, "a pair of a kind and a count");
    auto fault = wire::read(j[0], out.kind);
    // The count is read only when the kind was fine, so the first fault is the one reported; `out`
    // may then be half filled.
    if (fault.empty()) fault = wire::read(j[1], out.count);
    return fault;
}

Json wire_write(const KindCount& v) { return Json::array({v.kind, v.count}); }

Result<std::vector<KindCount>> open_reminder_count(db::Db& db, const std::string& today) {
    TDM_REQUIRES_LOCK(db);
    std::vector<KindCount> counts;
    for (auto kind : kKinds) {
        // Each kind has its own days early, so the bound is worked out anew per kind and a date
        // typed in the filter plays no part in the counts.
        const std::string bound = TRY(with_days_before(db, kind, today));
        counts.push_back({std::string(kind), TRY(repo::count_open_due(db, kind, bound))});
    }
    return counts;
}

Result<DueList> read_due_list(db::Db& db, const DueFilter& filter, Instant now) {
    TDM_REQUIRES_LOCK(db);
    DueList list;
    list.today = TRY(business_date(db, now));
    // The query and the counts share list.today, so a list without a typed dateTo uses the same
    // bound as its tab.
    const auto query = TRY(due_query(db, filter, list.today));
    list.dateTo = query.dateTo;
    list.rows = TRY(repo::due_rows(db, query));
    list.counts = TRY(open_reminder_count(db, list.today));
    return list;
}

Result<DueList> load_due_list(AppState& state, const DueFilter& filter, Instant now) {
    // The lock taken inside this call is released when it returns, which has to happen before the
    // next line takes it again.
    refresh_schedule(state, now);
    auto conn = state.lock_db();
    return read_due_list(*conn, filter, now);
}

}  // namespace tdm::ledger
