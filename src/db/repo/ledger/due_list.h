// The due list: the reminders due, with their customers and vehicles as the calls screen shows
// them, and the outcome of each call.
//
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// The result of one reminder call; "not_interested" dismisses the reminder.
enum class Outcome { called, will_come, not_interested, no_answer };
TDM_ENUM(Outcome, called, will_come, not_interested, no_answer)

// One line of the due list.
struct DueRow {
    std::int64_t id = 0;
    std::string kind;
    std::string status;
    std::int64_t customerId = 0;
    std::string customer;
    std::string phone;
    std::string area;
    std::optional<std::int64_t> vehicleId;
    std::optional<std::string> regNo;
    std::optional<std::string> vehicle;
    std::optional<std::string> vehicleType;
    std::optional<std::string> product;
    std::string dueDate;
    std::optional<std::int64_t> dueKm;
    std::optional<std::int64_t> amountPaisa;
    std::optional<std::string> lastVisit;
    std::int64_t daysLate = 0;
    std::optional<std::string> lastOutcome;
    std::optional<std::string> lastNote;
    std::optional<std::string> lastCalledAt;
};
TDM_DOCS(DueRow, "One reminder of the due list.", {"id", "The reminder's id, the scheduleId of record_outcome."},
         {"area", "The customer's area and city in one text."}, {"vehicle", "The vehicle's make and model."},
         {"dueKm", "The odometer reading at which the vehicle is due."},
         {"amountPaisa", "The balance to collect (credit reminders)."},
         {"daysLate", "Days past the due date (negative: still to come)."},
         {"lastOutcome", "The latest recorded call outcome."})
TDM_RECORD(DueRow, id, kind, status, customerId, customer, phone, area, vehicleId, regNo, vehicle, vehicleType, product,
           dueDate, dueKm, amountPaisa, lastVisit, daysLate, lastOutcome, lastNote, lastCalledAt)

// Which reminders the due list reads; the optional parts are conditions only when given.
struct DueQuery {
    std::string kind;
    std::string dateTo;  // due on or before, "YYYY-MM-DD"
    bool includeDismissed = false;
    std::optional<std::string> dateFrom;     // due on or after, compared as text
    std::optional<std::string> vehicleType;  // rows without a vehicle drop out
    std::optional<std::string> areaPattern;  // LIKE pattern on the area or the city
    std::optional<std::string> namePattern;  // LIKE pattern on the name or the phone ...
    std::string plateKey;                    // ... or this number-plate key (with namePattern)
    std::string today;                       // for daysLate
};
// At most 1000 rows, by due date, then customer name.
Result<std::vector<DueRow>> due_rows(db::Db& db, const DueQuery& query);
// Open reminders of the kind due on or before `date_to`.
Result<std::int64_t> count_open_due(db::Db& db, std::string_view kind, const std::string& date_to);

// Sets updated_at, and the status to "dismissed" when `dismiss`; false when no row has the id.
Result<bool> touch_reminder(db::Db& db, std::int64_t schedule_id, bool dismiss, const std::string& now_text);
struct NewOutcome {
    std::string uuid;
    std::int64_t scheduleId = 0;
    Outcome outcome = Outcome::called;
    std::string note;
    std::string at;
    std::optional<std::int64_t> userId;
};
Result<void> insert_outcome(db::Db& db, const NewOutcome& o);

}  // namespace tdm::repo
