/*
 * Works out which reminders are due for one customer or the whole shop and merges them into the
 * stored schedule. Five producers turn their source rows into candidates, each with a due date and
 * a source key that names the event behind it. plan_writes matches candidates with stored rows by
 * that key and sorts the differences into closes, rewrites, touches and inserts. A rebuild writes
 * all of them in one go, while a SchedulePlan holds the same four lists and writes them in pieces.
 * Pending marks are cleared only after the rows they stand for are written.
 */
#include "services/ledger/reminders.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/instant.h"
#include "db/contracts.h"
#include "db/repo/ledger/customer_statements.h"
#include "db/repo/ledger/reminder_pending.h"
#include "db/repo/ledger/reminder_rules.h"
#include "db/repo/ledger/reminder_schedule.h"
#include "db/repo/ledger/reminder_sources.h"
#include "services/modules.h"
#include "util/ulid.h"

namespace tdm::reminders {

namespace {

using calendar::add_days;
using calendar::date_text;
using calendar::leading_date;
using repo::ReminderCandidate;
using repo::ReminderKind;
using Candidates = std::vector<ReminderCandidate>;
using Wide = __int128;

// Assumed for a vehicle with no positive daily distance of its own.
constexpr std::int64_t kDefaultDailyKm = 50;
// These two stand in when the credit rule leaves its threshold or minimum age empty.
constexpr std::int64_t kDefaultCreditThresholdPaisa = 50'000;
constexpr std::int64_t kDefaultCreditMinAgeDays = 15;

// Brings a 128-bit result back to 64 bits, or answers none when it does not fit, so that sums of
// stored readings cannot overflow.
std::optional<std::int64_t> narrow(Wide value) {
    if (value < std::numeric_limits<std::int64_t>::min() || value > std::numeric_limits<std::int64_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

// A missing date gives way to the other one; the answer is none only when both are missing.
std::optional<Date> earlier(std::optional<Date> a, std::optional<Date> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

bool positive(std::optional<std::int64_t> v) { return v && *v > 0; }

// Due at the earlier of the last visit plus the rule's interval and the expected visit date. The
// key holds the last visit date, so a new visit yields a new key: the old open row is no longer
// produced and gets closed, and a fresh one is inserted.
Result<void> produce_service_due(db::Db& db, std::optional<std::int64_t> customer, bool vehicles_on, Candidates& out) {
    auto rule = TRY(repo::load_reminder_rule(db, ReminderKind::service_due));
    if (!vehicles_on || !rule.isEnabled) return {};
    if (!TRY(modules::is_module_on(db, Module::service_due))) return {};
    for (const auto& row : TRY(repo::service_sources(db, customer))) {
        auto last_visit = leading_date(row.lastVisitDate);
        if (!last_visit) continue;
        std::optional<Date> by_interval;
        // With a last visit on 2024-01-10 and 90 days this gives 2024-04-09; an expected visit on
        // 2024-03-01 would win over it.
        if (positive(rule.intervalDays)) by_interval = add_days(*last_visit, *rule.intervalDays);
        std::optional<Date> expected;
        if (row.expectedVisitDate) expected = leading_date(*row.expectedVisitDate);
        auto due = earlier(by_interval, expected);
        if (!due) continue;
        out.push_back({ReminderKind::service_due, row.customerId, row.vehicleId, std::nullopt, std::nullopt,
                       date_text(*due), row.nextDueKm, std::nullopt,
                       "service:" + std::to_string(row.vehicleId) + ":" + row.lastVisitDate});
    }
    return {};
}

// Needs vehicles, the tyre module and a positive distance interval; without any one of them
// nothing is produced, and the rebuild then closes the open rows of this kind. The key names
// vehicle and invoice, so a later invoice as source starts a new reminder.
Result<void> produce_rotation_due(db::Db& db, std::optional<std::int64_t> customer, bool vehicles_on, Candidates& out) {
    auto rule = TRY(repo::load_reminder_rule(db, ReminderKind::rotation_due));
    if (!vehicles_on || !rule.isEnabled) return {};
    if (!TRY(modules::is_module_on(db, Module::tyre_specs)) || !positive(rule.intervalKm)) return {};
    std::int64_t interval_km = *rule.intervalKm;
    for (const auto& row : TRY(repo::rotation_sources(db, customer))) {
        auto base = leading_date(row.businessDate);
        if (!base) continue;
        auto due = due_date_from_km(*base, interval_km, row.dailyKm);
        // A reading so large that the due distance cannot be stored drops the row like a bad date.
        auto due_km = narrow(static_cast<Wide>(row.odometerKm) + interval_km);
        if (!due || !due_km) continue;
        out.push_back({ReminderKind::rotation_due, row.customerId, row.vehicleId, std::nullopt, std::nullopt,
                       date_text(*due), due_km, std::nullopt,
                       "rotation:" + std::to_string(row.vehicleId) + ":" + std::to_string(row.invoiceId)});
    }
    return {};
}

// Due at the earlier of the line's own due date and the day its due distance is expected to be
// reached. The key is the invoice line alone, so changed dates or readings rewrite the same row.
Result<void> produce_product_due(db::Db& db, std::optional<std::int64_t> customer, Candidates& out) {
    auto rule = TRY(repo::load_reminder_rule(db, ReminderKind::product_due));
    if (!rule.isEnabled) return {};
    for (const auto& row : TRY(repo::product_sources(db, customer))) {
        auto base = leading_date(row.businessDate);
        if (!base) continue;
        std::optional<Date> by_km;
        // Without both readings there is no distance left to work out, and only the due date
        // counts.
        if (row.reminderDueKm && row.odometerKm) {
            // A due reading of 45,000 against 40,000 on the odometer leaves 5,000 km. A reading
            // already passed gives a negative distance, which due_date_from_km turns into the base
            // date itself.
            auto km = narrow(static_cast<Wide>(*row.reminderDueKm) - *row.odometerKm);
            if (km) by_km = due_date_from_km(*base, *km, row.dailyKm);
        }
        std::optional<Date> by_date;
        if (row.reminderDueDate) by_date = leading_date(*row.reminderDueDate);
        auto due = earlier(by_date, by_km);
        if (!due) continue;
        out.push_back({ReminderKind::product_due, row.customerId, row.vehicleId, row.invoiceItemId, row.productId,
                       date_text(*due), row.reminderDueKm, std::nullopt,
                       "product:" + std::to_string(row.invoiceItemId)});
    }
    return {};
}

// Due a fixed number of days after the last visit. That visit's date is part of the key, so a
// returning customer's old reminder is closed and a new one takes its place.
Result<void> produce_dormant(db::Db& db, std::optional<std::int64_t> customer, Candidates& out) {
    auto rule = TRY(repo::load_reminder_rule(db, ReminderKind::dormant));
    if (!rule.isEnabled || !positive(rule.intervalDays)) return {};
    for (const auto& row : TRY(repo::dormant_sources(db, customer))) {
        auto last_visit = leading_date(row.lastVisitDate);
        if (!last_visit) continue;
        auto due = add_days(*last_visit, *rule.intervalDays);
        if (!due) continue;
        out.push_back({ReminderKind::dormant, row.customerId, std::nullopt, std::nullopt, std::nullopt, date_text(*due),
                       std::nullopt, std::nullopt,
                       "dormant:" + std::to_string(row.customerId) + ":" + row.lastVisitDate});
    }
    return {};
}

// Every credit settles the oldest debits first, wherever it stands in the statement: the oldest
// unpaid debit is the first one that the credits no longer cover. The lines come in statement
// order, or ordered by date alone: lines of one date share the answer, and whether the credits
// run out within a date does not depend on the order of its debits.
template <typename Lines>
std::optional<Date> oldest_unpaid_date(const Lines& lines) {
    // Credits are negative lines, so subtracting them adds up what can be spent. With debits of
    // 100 and then 200 and a credit of -150, 150 falls to 50 and then to -150, so the second debit
    // is the oldest unpaid one.
    Wide credit_left = 0;
    for (const auto& line : lines) {
        if (line.amountPaisa < 0) credit_left -= line.amountPaisa;
    }
    for (const auto& line : lines) {
        if (line.amountPaisa <= 0) continue;
        credit_left -= line.amountPaisa;
        // Strictly below zero: a debit that the credits cover exactly counts as paid.
        if (credit_left < 0) return leading_date(line.date);
    }
    // The credits cover every debit, or there is none.
    return std::nullopt;
}

// What the credit rule needs of one debtor's statement.
struct DebtFacts {
    // None when no debit is left unpaid, or when its date does not parse.
    std::optional<Date> oldestUnpaid;
    std::optional<std::string> promise;
};

// The lines grouped by customer position (a counting sort), each group ordered by date.
std::vector<repo::CustomerAmount> by_customer_then_date(std::vector<repo::CustomerAmount> lines,
                                                        std::vector<std::size_t>& group_starts) {
    // group_starts must come in as zeros, one more than there are customers. Counting one place to
    // the right lets the running sum turn counts into starts: lines of customers 1, 0, 1 count as
    // 0, 1, 2 and become 0, 1, 3, so customer 1 owns positions 1 and 2.
    for (const auto& line : lines) ++group_starts[line.customer + 1];
    for (std::size_t i = 1; i < group_starts.size(); ++i) group_starts[i] += group_starts[i - 1];
    std::vector<repo::CustomerAmount> grouped(lines.size());
    // The copy moves on as places are filled; group_starts itself must stay intact for the sort
    // below and for the caller.
    auto next = group_starts;
    for (auto& line : lines) grouped[next[line.customer]++] = std::move(line);
    for (std::size_t i = 0; i + 1 < group_starts.size(); ++i) {
        std::sort(grouped.begin() + group_starts[i], grouped.begin() + group_starts[i + 1],
                  [](const auto& a, const auto& b) { return a.date < b.date; });
    }
    return grouped;
}

// One customer reads its own statement through the indexes; the whole shop reads each source
// table once, so the time does not grow with one statement per debtor.
Result<std::vector<DebtFacts>> debt_facts(db::Db& db, std::optional<std::int64_t> customer,
                                          const std::vector<repo::CreditSource>& debtors) {
    // Facts keep the order of the debtors, since the caller pairs the two lists by position.
    std::vector<DebtFacts> facts;
    facts.reserve(debtors.size());
    if (customer) {
        for (const auto& debtor : debtors) {
            facts.push_back({oldest_unpaid_date(TRY(repo::statement_amounts(db, debtor.customerId))),
                             TRY(repo::earliest_promise_date(db, debtor.customerId))});
        }
        return facts;
    }
    std::vector<std::int64_t> ids;
    ids.reserve(debtors.size());
    for (const auto& debtor : debtors) ids.push_back(debtor.customerId);
    auto statements = TRY(repo::customer_statements(db, ids));
    std::vector<std::size_t> starts(ids.size() + 1, 0);
    const auto lines = by_customer_then_date(std::move(statements.lines), starts);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // A view into lines, without copying; a debtor with no lines gets an empty one and so no
        // unpaid date.
        std::span<const repo::CustomerAmount> own(lines.begin() + starts[i], lines.begin() + starts[i + 1]);
        facts.push_back({oldest_unpaid_date(own), std::move(statements.promises[i])});
    }
    return facts;
}

// Two separate grounds lead to a reminder: a balance above the threshold whose oldest unpaid debit
// has reached the minimum age, or a promised payment date. The earlier one is the due date.
Result<void> produce_credit_due(db::Db& db, std::optional<std::int64_t> customer, Candidates& out) {
    auto rule = TRY(repo::load_reminder_rule(db, ReminderKind::credit_due));
    if (!rule.isEnabled) return {};
    std::int64_t threshold = rule.thresholdPaisa.value_or(kDefaultCreditThresholdPaisa);
    std::int64_t min_age = rule.minAgeDays.value_or(kDefaultCreditMinAgeDays);
    const auto debtors = TRY(repo::credit_sources(db, customer));
    const auto facts = TRY(debt_facts(db, customer, debtors));
    for (std::size_t i = 0; i < debtors.size(); ++i) {
        const auto& row = debtors[i];
        const auto& oldest = facts[i].oldestUnpaid;
        std::optional<Date> overdue;
        // A balance equal to the threshold is not yet overdue. With 15 days, a debit of 2024-03-01
        // falls due on 2024-03-16.
        if (row.balancePaisa > threshold && oldest) overdue = add_days(*oldest, min_age);
        std::optional<Date> promised;
        // Not tied to the threshold, so a promise brings a reminder for a small balance too.
        if (facts[i].promise) promised = leading_date(*facts[i].promise);
        auto due = earlier(overdue, promised);
        if (!due) continue;
        // The key follows the oldest unpaid debit, so part payments that leave it unpaid keep the
        // same row and only change its amount. Once that debit is settled, the next one makes a
        // new key. Without an unpaid debit the due date takes its place.
        out.push_back({ReminderKind::credit_due, row.customerId, std::nullopt, std::nullopt, std::nullopt,
                       date_text(*due), std::nullopt, row.balancePaisa,
                       "credit:" + std::to_string(row.customerId) + ":" + date_text(oldest ? *oldest : *due)});
    }
    return {};
}

bool same_values(const repo::StoredReminder& row, const ReminderCandidate& c) {
    return row.vehicleId == c.vehicleId && row.dueDate == c.dueDate && row.dueKm == c.dueKm &&
           row.amountPaisa == c.amountPaisa;
}

// What a rebuild writes: only rows whose values or status change are rewritten.
struct ScheduleWrites {
    std::vector<repo::NewReminder> inserts;
    std::vector<repo::ReminderRewrite> rewrites;
    std::vector<std::int64_t> touches;  // produced and unchanged: updated_at only
    std::vector<std::int64_t> closes;
};

// Sorts the stored rows of produced keys into rewrites and touches; marks their candidates found.
void compare_stored(const std::vector<repo::StoredReminder>& rows, const Candidates& candidates,
                    const std::unordered_map<std::string_view, std::size_t>& by_key, std::vector<bool>& found,
                    ScheduleWrites& writes) {
    for (const auto& row : rows) {
        auto match = by_key.find(row.sourceKey);
        // Rows without a candidate are left alone here; plan_writes decides whether to close them.
        if (match == by_key.end()) continue;
        const auto& candidate = candidates[match->second];
        found[match->second] = true;
        // A "done" row that is produced again is rewritten even with equal values. A dismissed row
        // with equal values is only touched, so it stays dismissed until something about it
        // changes.
        if (row.status == "done" || !same_values(row, candidate)) {
            writes.rewrites.push_back({row.id, candidate});
        } else {
            writes.touches.push_back(row.id);
        }
    }
}

// Compares the candidates with the stored rows: the open and dismissed rows of the customers
// covered, then, by key, the rows of candidates not among them ("done" rows, or rows filed under
// another customer). Keys are unique within a run: one per vehicle, invoice line or customer of
// each kind.
Result<ScheduleWrites> plan_writes(db::Db& db, std::optional<std::int64_t> customer, const Candidates& candidates,
                                   Instant now) {
    // The keys are views into the candidates' own strings, so the candidates must neither move nor
    // change while this map is in use.
    std::unordered_map<std::string_view, std::size_t> by_key;
    by_key.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) by_key.emplace(candidates[i].sourceKey, i);
    ScheduleWrites writes;
    std::vector<bool> found(candidates.size(), false);
    const auto live = TRY(repo::live_reminders(db, customer));
    compare_stored(live, candidates, by_key, found, writes);
    for (const auto& row : live) {
        // Only open rows are closed; a dismissed row that is no longer produced stays as it is.
        if (row.status == "open" && !by_key.contains(row.sourceKey)) writes.closes.push_back(row.id);
    }
    std::vector<std::string> unmatched;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!found[i]) unmatched.push_back(candidates[i].sourceKey);
    }
    // This second lookup must come before the inserts are chosen: a key stored outside the live
    // rows would otherwise be inserted again.
    compare_stored(TRY(repo::reminders_by_key(db, unmatched)), candidates, by_key, found, writes);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!found[i]) writes.inserts.push_back({new_ulid(now), candidates[i]});
    }
    return writes;
}

// Merges the candidates into the schedule in a few set-based statements.
Result<void> write_schedule(db::Db& db, std::optional<std::int64_t> customer, const Candidates& candidates, Instant now,
                            const std::string& now_text) {
    // The whole plan is read before the first write, so no write can affect what is compared.
    const auto writes = TRY(plan_writes(db, customer, candidates, now));
    TRY(repo::close_reminders(db, writes.closes, now_text));
    TRY(repo::rewrite_reminders(db, writes.rewrites, now_text));
    TRY(repo::touch_reminders(db, writes.touches, now_text));
    return repo::insert_reminders(db, writes.inserts, now_text);
}

// Every producer appends to one list. A producer whose rule or module is off adds nothing, which
// makes its open rows look unproduced and so closes them.
Result<Candidates> produce_candidates(db::Db& db, std::optional<std::int64_t> customer) {
    bool vehicles_on = TRY(modules::is_module_on(db, Module::vehicles));
    Candidates candidates;
    TRY(produce_service_due(db, customer, vehicles_on, candidates));
    TRY(produce_rotation_due(db, customer, vehicles_on, candidates));
    TRY(produce_product_due(db, customer, candidates));
    TRY(produce_dormant(db, customer, candidates));
    TRY(produce_credit_due(db, customer, candidates));
    return candidates;
}

Result<Instant> instant_of(const std::string& now_text) {
    auto now = parse_instant(now_text);
    if (!now) return AppError::internal("reminders: bad instant " + now_text);
    return *now;
}

// Writes the next rows of `list` from `written` on, at most `budget`, and counts them off both.
template <typename Row, typename Write>
Result<void> write_next(const std::vector<Row>& list, std::size_t& written, std::size_t& budget, Write write) {
    // A spent budget or a finished list gives 0, and no statement is run.
    const std::size_t count = std::min(budget, list.size() - written);
    if (count == 0) return {};
    // A failed write returns here, before the counters move, so those rows still count as
    // unwritten.
    TRY(write(std::span<const Row>(list).subspan(written, count)));
    written += count;
    budget -= count;
    return {};
}

}  // namespace

// Days to cover the distance, less two so that the reminder comes ahead of time, and never before
// the base date. At the default 50 km a day, 5,000 km gives 100 - 2 = 98 days; 120 km gives 2 - 2
// = 0, and a negative distance is also raised to 0.
std::optional<Date> due_date_from_km(Date base, std::int64_t km, std::optional<std::int64_t> daily_km) {
    std::int64_t divisor = positive(daily_km) ? *daily_km : kDefaultDailyKm;
    Wide days = static_cast<Wide>(km) / divisor - 2;
    return add_days(base, static_cast<std::int64_t>(std::max<Wide>(days, 0)));
}

Result<std::int64_t> rebuild_reminder_schedule(db::Db& db, std::optional<std::int64_t> customer,
                                               const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    const Instant now = TRY(instant_of(now_text));
    const auto candidates = TRY(produce_candidates(db, customer));
    TRY(write_schedule(db, customer, candidates, now, now_text));
    // Cleared last and in the same transaction, so a mark goes only together with the rows that
    // answer it.
    TRY(repo::clear_pending_reminders(db, customer));
    // Counts the open rows of the whole shop, even when one customer was rebuilt.
    return repo::count_open_reminders(db);
}

Result<PendingRebuild> pending_rebuild(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    PendingRebuild pending;
    // Asks for one more than the limit, which is enough to tell a list over the limit from one
    // exactly at it.
    pending.customers = TRY(repo::pending_reminder_customers(db, kMostCustomersOneByOne + 1));
    // Looks only at the first entry, so it relies on the query putting the whole-shop mark ahead
    // of the customers.
    const bool marked_whole = !pending.customers.empty() && pending.customers.front() == repo::kWholeShopPending;
    if (marked_whole || pending.customers.size() > static_cast<std::size_t>(kMostCustomersOneByOne)) {
        pending.wholeShop = true;
        // The list may have been cut short, so it is emptied and wholeShop alone speaks for the
        // work.
        pending.customers.clear();
    }
    return pending;
}

Result<void> refresh_reminder_schedule(db::Db& db, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto pending = TRY(pending_rebuild(db));
    if (pending.wholeShop) {
        TRY(rebuild_reminder_schedule(db, std::nullopt, now_text));
        return {};
    }
    // Each rebuild clears its own customer's mark; with nothing pending, nothing is written.
    for (const std::int64_t customer : pending.customers) TRY(rebuild_reminder_schedule(db, customer, now_text));
    return {};
}

// Only reads, so the lock is enough here; the writing is left to write_piece. The plan owns its
// rows and time text and keeps no tie to the candidates.
Result<SchedulePlan> SchedulePlan::make(db::Db& db, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    const Instant now = TRY(instant_of(now_text));
    const auto candidates = TRY(produce_candidates(db, std::nullopt));
    auto writes = TRY(plan_writes(db, std::nullopt, candidates, now));
    SchedulePlan plan;
    plan.now_text_ = now_text;
    // Read without a limit, unlike in pending_rebuild, because each mark listed here is cleared
    // one by one at the end.
    plan.pending_ = TRY(repo::pending_reminder_customers(db, std::numeric_limits<std::int64_t>::max()));
    plan.closes_ = std::move(writes.closes);
    plan.rewrites_ = std::move(writes.rewrites);
    plan.touches_ = std::move(writes.touches);
    plan.inserts_ = std::move(writes.inserts);
    return plan;
}

// In the order write_schedule writes them. The four lists never share a row: closes are rows no
// longer produced, rewrites and touches rows produced, inserts keys not yet stored.
Result<void> SchedulePlan::write_piece(db::Db& db, std::size_t rows) {
    TDM_REQUIRES_WRITE_TX(db);
    // One budget runs through all four lists. With 100 rows allowed, 30 closes and 50 rewrites
    // leave 20 for touches and none for inserts, which wait for the next call.
    TRY(write_next(closes_, closed_, rows, [&](auto ids) { return repo::close_reminders(db, ids, now_text_); }));
    TRY(write_next(rewrites_, rewritten_, rows,
                   [&](auto list) { return repo::rewrite_reminders(db, list, now_text_); }));
    TRY(write_next(touches_, touched_, rows, [&](auto ids) { return repo::touch_reminders(db, ids, now_text_); }));
    TRY(write_next(inserts_, inserted_, rows, [&](auto list) { return repo::insert_reminders(db, list, now_text_); }));
    // Marks stay until the last row is written, so a plan dropped halfway leaves its customers
    // pending for a later rebuild.
    if (!rows_written()) return {};
    for (const std::int64_t customer : pending_) TRY(repo::clear_pending_reminders(db, customer));
    // The empty list is what lets finished() answer true.
    pending_.clear();
    return {};
}

bool SchedulePlan::rows_written() const {
    return closed_ == closes_.size() && rewritten_ == rewrites_.size() && touched_ == touches_.size() &&
           inserted_ == inserts_.size();
}

// A plan without rows but with pending marks is not finished: it still needs one write_piece call
// to clear them.
bool SchedulePlan::finished() const { return rows_written() && pending_.empty(); }

}  // namespace tdm::reminders
