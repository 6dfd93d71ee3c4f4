#include "services/business_day.h"

#include <string_view>

#include "db/connection.h"
#include "services/app_state.h"

namespace tdm {

namespace {

constexpr std::string_view kTimezone = "SELECT timezone FROM shop_settings WHERE id = 1";
constexpr std::string_view kStartHour = "SELECT business_day_start_hour FROM shop_settings WHERE id = 1";

Result<std::string> read_zone_name(db::Db& db) {
    auto name = TRY(db.query_text(kTimezone));
    if (!name) return AppError::database("shop_settings row 1 has no timezone");
    return *name;
}

}  // namespace

Result<std::string> business_date(db::Db& db, Instant at) {
    auto zone = find_zone(TRY(read_zone_name(db)));
    auto hour = TRY(db.query_int(kStartHour));
    if (!hour) return AppError::database("shop_settings row 1 has no business_day_start_hour");
    return business_date_in(zone, *hour, at);
}

Result<const date::time_zone*> shop_time_zone(AppState& state) {
    std::string name;
    {
        auto conn = state.lock_db();
        name = TRY(read_zone_name(*conn));
    }
    return find_zone(name);
}

}  // namespace tdm
