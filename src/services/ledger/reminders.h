// The reminder schedule: who is due for a call, derived from the five reminder rules and the
// shop's vehicles, customers, invoices and customer statements, and merged into
// reminder_schedule so that running it again changes nothing but updated_at.
//
// Callers: the start-up catch-up and the day close (whole shop), the due list and a saved
// reminder rule (whole shop), the invoice engine after it stores or deletes a customer's invoice
// (that customer, after the customer's stored balance is up to date).
//
// Cost: a whole-shop rebuild reads each source table once (not one statement per debtor) and
// writes in a few set-based statements: new rows, rows whose values or status change, the
// updated_at of the unchanged produced rows, and the open rows no longer produced.
//
// Invariants:
//  1. One row per reminder source (source_key, unique); rows are never deleted.
//  2. A produced source is "open" (a "done" row reopens); an open row whose source is no longer
//     produced becomes "done"; "dismissed" is never set or cleared here.
//  3. A rebuild for one customer reads and closes only that customer's rows.
#pragma once

#include <date/date.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::reminders {

using Date = date::sys_days;

// Rebuilds the schedule of every customer (`customer` absent) or of one; answers the number of
// open rows of the whole table. `now_text` is the caller's instant text.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<std::int64_t> rebuild_reminder_schedule(db::Db& db, std::optional<std::int64_t> customer,
                                               const std::string& now_text);

// The calendar date of a text's first ten characters "YYYY-MM-DD"; none when shorter or invalid.
std::optional<Date> leading_date(std::string_view text);
// The date plus `days`, none when it would leave the years 0 to 9999.
std::optional<Date> add_days(Date date, std::int64_t days);
std::string date_text(Date date);
// The day a vehicle is expected to have covered `km` from `base`, two days early and never before
// the base: km / daily km (50 when unknown or not above 0), minus 2, at least 0.
std::optional<Date> due_date_from_km(Date base, std::int64_t km, std::optional<std::int64_t> daily_km);

}  // namespace tdm::reminders
