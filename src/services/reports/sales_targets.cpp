/*
 * Checks a year of monthly targets and stores them for one staff member, a row per non-zero month,
 * then audits the whole set. Saving does not repeat the limit checks, so check_sales_targets must
 * have passed first.
 */
#include "services/reports/sales_targets.h"

#include "db/contracts.h"
#include "db/repo/reports/sales_targets.h"
#include "db/repo/staff.h"
#include "services/audit.h"
#include "util/ulid.h"

namespace tdm::reports {

namespace {

constexpr std::int64_t kTargetMaxPaisa = 100'000'000'000;
constexpr std::int32_t kFirstYear = 2000;
constexpr std::int32_t kLastYear = 2100;

}  // namespace

Result<void> check_sales_targets(std::int32_t year, const std::vector<std::int64_t>& targets_paisa) {
    bool valid = targets_paisa.size() == repo::kMonthsInYear && year >= kFirstYear && year <= kLastYear;
    for (std::int64_t v : targets_paisa) valid = valid && v >= 0 && v <= kTargetMaxPaisa;
    if (!valid) return AppError::validation("errors.target");
    return tdm::ok();
}

Result<void> save_sales_targets(db::Db& db, std::int64_t staff_id, std::int32_t year,
                                const std::vector<std::int64_t>& targets_paisa, Instant now, const std::string& at,
                                std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    if (!TRY(repo::live_staff_exists(db, staff_id))) return AppError::validation("errors.staffGone");
    for (int month = 1; month <= repo::kMonthsInYear; ++month) {
        // Months count from 1 and the vector from 0, so December reads index 11; fewer than twelve
        // entries would be read past the end.
        const std::int64_t v = targets_paisa[static_cast<std::size_t>(month - 1)];
        if (v != 0) {
            TRY(repo::put_month_target(db, new_ulid(now), staff_id, year, month, v, at));
        } else {
            // Clears a target saved earlier, which would otherwise keep its old amount.
            TRY(repo::remove_month_target(db, staff_id, year, month));
        }
    }
    return audit::write_audit(db, at, user_id,
                              {"targets", "staff", staff_id, std::nullopt,
                               Json{{"targets", targets_paisa}, {"year", year}}, std::nullopt});
}

}  // namespace tdm::reports
