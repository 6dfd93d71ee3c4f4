// Sales targets: sales_targets, save_sales_targets.
#include "commands/targets.h"

#include <cstdio>
#include <string>

#include "commands/command.h"
#include "commands/write.h"
#include "db/repo/reports/staff_sales.h"
#include "services/modules.h"
#include "services/reports/sales_targets.h"

namespace tdm::commands::targets_commands {

namespace {

// Century years are leap only when 400 divides them: 2000 and 2024 pass, 1900 does not.
bool is_leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` runs from 1 to 12 and is shifted by one to index the table, so 0 or 13 would read
// outside it.
int days_in_month(std::int32_t year, int month) {
    constexpr int kDays[repo::kMonthsInYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap(year)) return 29;
    return kDays[month - 1];
}

// Pads with zeros, so 2024, 2 and 9 give "2024-02-09" and days of four-digit years sort as text in
// date order.
std::string day_text(std::int32_t year, int month, int day) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

// Pairs one read of the year's targets with twelve sales reads, one for each month. They are
// appended in calendar order, so index 0 is January.
Result<repo::TargetRow> target_row(db::Db& db, const repo::TargetStaff& staff, std::int32_t year) {
    const auto targets = TRY(repo::month_targets(db, staff.id, year));
    repo::TargetRow row{staff.id, staff.name, {targets.begin(), targets.end()}, {}};
    for (int month = 1; month <= repo::kMonthsInYear; ++month) {
        const auto first = day_text(year, month, 1);
        // For February 2024 the bounds are "2024-02-01" and "2024-02-29".
        const auto last = day_text(year, month, days_in_month(year, month));
        row.achievedPaisa.push_back(TRY(repo::staff_sales_achieved(db, staff.id, first, last)));
    }
    return row;
}

}  // namespace

// One lock covers the module check and every row; an error for one staff member fails the whole
// list.
Result<std::vector<repo::TargetRow>> sales_targets(AppState& state, std::int32_t year) {
    auto conn = state.lock_db();
    TRY(modules::require_module(*conn, Module::targets));
    std::vector<repo::TargetRow> rows;
    for (const auto& staff : TRY(repo::target_staff(*conn, year))) rows.push_back(TRY(target_row(*conn, staff, year)));
    return rows;
}

Result<std::vector<repo::TargetRow>> save_sales_targets(AppState& state, const Caller& caller, std::int64_t staffId,
                                                        std::int32_t year, std::vector<std::int64_t> targetsPaisa) {
    // Bad input is refused here, before any transaction opens.
    TRY(reports::check_sales_targets(year, targetsPaisa));
    TRY(run_write(state, caller, Module::targets, [&](WriteScope& w) -> Result<void> {
        return reports::save_sales_targets(w.db, staffId, year, targetsPaisa, w.now, w.at, caller.user.id);
    }));
    // The list is read afresh under its own lock and module check, after the save has committed.
    return sales_targets(state, year);
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // Reading takes a signed-in session, saving an admin.
    return {
        bind_command<&sales_targets>("sales_targets", kSession, {"year"}).reads(),
        bind_command<&save_sales_targets>("save_sales_targets", kAdmin, {"staffId", "year", "targetsPaisa"})
            .writing({"targets", "dashboard"}),
    };
}

}  // namespace tdm::commands::targets_commands
