// The due list: the reminders of one kind still to be worked, due by a date, with the customer
// to call and the latest call outcome, and the number of open reminders per kind for the tabs.
// Loading it first brings the reminder schedule up to date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "core/type_registry.h"
#include "db/connection.h"
#include "db/repo/ledger/due_list.h"
#include "util/json.h"

namespace tdm {
class AppState;
}

namespace tdm::ledger {

struct DueFilter {
    std::string kind{};
    std::optional<std::string> dateTo{};
    std::optional<std::string> dateFrom{};
    std::optional<std::string> vehicleType{};
    std::string area{};
    std::string q{};
    bool includeDismissed = false;
};
TDM_DOCS(DueFilter, "Which reminders of one kind the due list shows.",
         {"kind", "service_due, rotation_due, product_due, dormant or credit_due."},
         {"dateTo", "Due on or before this date (default: today plus the rule's days early)."},
         {"dateFrom", "Only rows due on or after it."},
         {"area", "Search in the customer's area and city; empty = no area filter."},
         {"q", "Search in the customer's name and phone and the vehicle's number plate; empty = no search."},
         {"includeDismissed", "Also rows marked \"not interested\"."})
TDM_RECORD(DueFilter, kind, dateTo, dateFrom, vehicleType, area, q, includeDismissed)

// How many open reminders of a kind are due; on the wire the pair [kind, count].
struct KindCount {
    std::string kind;
    std::int64_t count = 0;
};
std::string wire_read(const Json& j, KindCount& out);
Json wire_write(const KindCount& v);
inline std::string wire_name(const KindCount*) { return "[String, i64]"; }
inline void wire_describe(command_catalog::TypeRegistry&, const KindCount*) {}

struct DueList {
    std::string today;
    std::string dateTo;
    std::vector<repo::DueRow> rows;
    std::vector<KindCount> counts;
};
TDM_DOCS(DueList, "The due list of one kind and the counts of the tabs.", {"dateTo", "The due-date bound used."},
         {"rows", "At most 1000, by due date, then customer name."},
         {"counts", "Open and due by today plus the days early, per kind (for the tabs)."})
TDM_RECORD(DueList, today, dateTo, rows, counts)

// Per kind in the fixed kind order: the open reminders due by `today` plus the kind's days early.
// REQUIRES: connection locked.
Result<std::vector<KindCount>> open_reminder_count(db::Db& db, const std::string& today);

// The list as the schedule stands, with the tab counts.
// REQUIRES: connection locked.
// Errors: "errors.dueKind", "errors.dateFormat" (a dateTo that is no calendar date).
Result<DueList> read_due_list(db::Db& db, const DueFilter& filter, Instant now);

// Refreshes the schedule in a transaction of its own (a failure there is dropped and the list is
// read as stored), then reads the list. Takes the connection lock itself, twice: call it without
// holding the lock. Errors: those of read_due_list.
Result<DueList> load_due_list(AppState& state, const DueFilter& filter, Instant now);

}  // namespace tdm::ledger
