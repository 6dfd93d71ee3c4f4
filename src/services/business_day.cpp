/*
 * Turns the shop's stored settings into a business date or a time zone. Nothing is cached here, so
 * a changed setting counts from the next call. Both public functions get the zone name through
 * read_zone_name, where a missing zone becomes a database error.
 */
#include "services/business_day.h"

#include <string_view>

#include "db/connection.h"
#include "db/contracts.h"
#include "db/repo/settings.h"
#include "services/app_state.h"

namespace tdm {

namespace {

Result<std::string> read_zone_name(db::Db& db) {
    auto name = TRY(repo::stored_timezone(db));
    if (!name) return AppError::database("shop_settings row 1 has no timezone");
    return *name;
}

}  // namespace

Result<std::string> business_date(db::Db& db, Instant at) {
    TDM_REQUIRES_LOCK(db);
    auto zone = find_zone(TRY(read_zone_name(db)));
    auto hour = TRY(repo::stored_business_day_start_hour(db));
    if (!hour) return AppError::database("shop_settings row 1 has no business_day_start_hour");
    return business_date_in(zone, *hour, at);
}

Result<const date::time_zone*> shop_time_zone(AppState& state) {
    // Declared outside the block so that the lock is released before find_zone runs.
    std::string name;
    {
        auto conn = state.lock_db();
        name = TRY(read_zone_name(*conn));
    }
    return find_zone(name);
}

}  // namespace tdm
