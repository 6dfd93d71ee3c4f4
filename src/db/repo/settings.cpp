#include "db/repo/settings.h"

#include "state.h"

namespace tdm::repo {

namespace {
constexpr std::string_view kReadMeta = "SELECT value FROM app_meta WHERE key = ?1";
constexpr std::string_view kWriteMeta =
    "INSERT INTO app_meta (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr std::string_view kSetupComplete = "SELECT setup_complete FROM shop_settings WHERE id = 1";
}  // namespace

Result<std::optional<std::string>> read_app_meta(db::Db& db, std::string_view key) {
    return db.query_text(kReadMeta, key);
}

Result<void> write_app_meta(db::Db& db, std::string_view key, std::string_view value) {
    return db.run(kWriteMeta, key, value);
}

Result<bool> is_setup_complete(db::Db& db) {
    auto flag = TRY(db.query_int(kSetupComplete));
    return flag.value_or(0) != 0;
}

Result<bool> is_setup_complete(AppState& state) {
    auto conn = state.lock_db();
    return is_setup_complete(*conn);
}

}  // namespace tdm::repo
