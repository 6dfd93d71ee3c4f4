/*
 * Works out the unit prices, daily mileage and dates that building a sale relies on. The two
 * functions that take a connection need it locked; the date functions are plain arithmetic, and
 * expected_visit_date ends in date_plus_days. Dates arrive as text and pass through exact_date, so
 * a malformed one leads to an empty answer or a fallback, not to an error.
 */
#include "services/invoice/lookups.h"

#include <algorithm>

#include "core/calendar.h"
#include "db/contracts.h"

namespace tdm::invoice {
namespace {

constexpr std::int64_t kDefaultDailyKm = 50;
constexpr std::int64_t kMaxDailyKm = 2000;

// A full "YYYY-MM-DD" text as a date (leading_date takes any longer text too).
std::optional<calendar::Date> exact_date(const std::string& text) {
    if (text.size() != 10) return std::nullopt;
    return calendar::leading_date(text);
}

}  // namespace

Result<std::vector<SaleUnitPrice>> sale_unit_prices(db::Db& db, std::int64_t product_id, std::int64_t base_unit_id,
                                                    std::int64_t retail_paisa,
                                                    std::optional<std::int64_t> discounted_paisa) {
    TDM_REQUIRES_LOCK(db);
    const auto packs = TRY(stock::product_unit_conversions(db, product_id, base_unit_id));
    const auto choices = TRY(stock::unit_choices(db, product_id, retail_paisa, false));
    const auto priced = TRY(stock::discounted_unit_prices(choices, packs, discounted_paisa));
    std::vector<SaleUnitPrice> out;
    out.reserve(priced.size());
    for (const auto& p : priced) out.push_back({p.choice, p.discountedPricePaisa});
    return out;
}

Result<std::optional<std::int64_t>> estimate_daily_km(db::Db& db, std::int64_t vehicle_id,
                                                      const std::string& business_date, std::int64_t odometer_km,
                                                      std::optional<std::int64_t> editing_invoice_id) {
    TDM_REQUIRES_LOCK(db);
    if (const auto reading =
            TRY(repo::earliest_recent_mileage_reading(db, vehicle_id, business_date, editing_invoice_id))) {
        const auto logged_on = exact_date(reading->businessDate);
        const auto today = exact_date(business_date);
        const std::int64_t logged_km = reading->odometerKm;
        // A reading that is not below the current odometer gives no usable distance, so the
        // vehicle's own figure is tried instead.
        if (logged_on && today && logged_km < odometer_km) {
            const std::int64_t days = (*today - *logged_on).count();
            // Also keeps the division below from dividing by zero when the reading is from the
            // same day.
            if (days >= 1) {
                // Whole km, rounded down: 500 km in 12 days give 41. A result of 0, such as 2 km
                // in 3 days, is raised to 1.
                const std::int64_t per_day = (odometer_km - logged_km) / days;
                return std::optional<std::int64_t>(std::clamp<std::int64_t>(per_day, 1, kMaxDailyKm));
            }
        }
    }
    const auto vehicle = TRY(repo::vehicle_own_daily_km(db, vehicle_id));
    if (!vehicle) return std::optional<std::int64_t>();
    const auto own = *vehicle;
    // An own figure of 0 or less counts as not set.
    return std::optional<std::int64_t>(own && *own > 0 ? *own : kDefaultDailyKm);
}

std::optional<std::string> expected_visit_date(const std::string& business_date, std::int64_t interval_km,
                                               std::int64_t km_per_day) {
    // The divisor is at least 1, so a zero or negative rate cannot break the division. An interval
    // of 5000 km at 50 a day is 100 days, giving a date 98 days ahead.
    const std::int64_t days = interval_km / std::max<std::int64_t>(km_per_day, 1);
    if (days - 2 <= 0) return std::nullopt;
    return date_plus_days(true, business_date, days - 2);
}

std::optional<std::string> date_plus_days(bool compute, const std::string& date, std::int64_t days) {
    if (!compute) return std::nullopt;
    const auto start = exact_date(date);
    if (!start) return std::nullopt;
    const auto end = calendar::add_days(*start, days);
    if (!end) return std::nullopt;
    return calendar::date_text(*end);
}

}  // namespace tdm::invoice
