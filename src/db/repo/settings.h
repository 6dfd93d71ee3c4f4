// The app-meta key/value store and the shop-settings row.
//
// REQUIRES (all but is_setup_complete): the caller holds the connection lock; the statement runs
// inside the caller's transaction when there is one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "result.h"

namespace tdm {
class AppState;
}

namespace tdm::repo {

Result<std::optional<std::string>> read_app_meta(db::Db& db, std::string_view key);
Result<void> write_app_meta(db::Db& db, std::string_view key, std::string_view value);

// Takes the connection lock itself: call it without holding the lock.
Result<bool> is_setup_complete(AppState& state);
Result<bool> is_setup_complete(db::Db& db);

}  // namespace tdm::repo
