// The grown shops of shop_generator.h, generated once into $TDM_SCALE_SHOPS (default: the
// temporary folder) and kept there, so that two builds can be measured on the same files one after
// the other; a run never writes to them. A run copies each once and brings the copy to this
// build's schema (a migration is no part of a start being timed); every OpenShop opens that copy
// afresh, as the program opens its file when started again: a new connection with nothing read
// yet, the file's pages in the system's cache as a restart finds them.
//
// A kept shop's days are counted back from the day it was made, so every clock a bench runs over
// it stands at that instant (kept_shop_clock): no figure depends on the day the bench is run, and
// a run months later is not refused its writes as a clock far ahead of the shop's mark would be.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/instant.h"
#include "shop_generator.h"
#include "util/log.h"
#include "util/ulid.h"

namespace tdm::bench {

inline std::filesystem::path kept_shops() {
    const char* dir = std::getenv("TDM_SCALE_SHOPS");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "tdm-scale-shops";
}

// The generated shop of this size, made on first use and kept for later runs.
inline const std::filesystem::path& kept_shop(const ShopSize& size) {
    namespace fs = std::filesystem;
    static std::map<std::string, fs::path> made;
    auto& dir = made[size.name];
    if (!dir.empty()) return dir;
    dir = kept_shops() / size.name;
    if (!fs::exists(dir / kDatabaseFileName)) {
        fs::remove_all(dir);
        fs::create_directories(dir.parent_path());
        generate_shop(dir, size);
    }
    return dir;
}

// The instant the kept shop of this size was made: its clock mark, which its setup set.
inline Instant kept_shop_made_at(const ShopSize& size) {
    static std::map<std::string, Instant> read;
    auto [at, added] = read.try_emplace(size.name, 0);
    if (!added) return at->second;
    auto db = db::Db::open_existing(kept_shop(size) / kDatabaseFileName);
    const auto mark = db ? (*db)->query_text("SELECT value FROM app_meta WHERE key = 'last_seen_utc'")
                         : Result<std::optional<std::string>>(db.error());
    const auto instant = mark && *mark ? parse_rfc3339(**mark) : std::nullopt;
    if (!instant) {
        std::fprintf(stderr, "the kept %s shop has no clock mark\n", size.name);
        std::abort();
    }
    return at->second = *instant;
}

// The day `days_back` days before the one the kept shop of this size was made on (UTC, as its trade's
// days are counted), "YYYY-MM-DD".
inline std::string kept_shop_day(const ShopSize& size, int days_back) {
    return instant_text(kept_shop_made_at(size) - Instant{days_back} * 86'400'000).substr(0, 10);
}

// A clock held at the instant the kept shop of this size was made, for every state opened on it.
inline void freeze_at_kept_shop(Clock& clock, const ShopSize& size) { clock.freeze(kept_shop_made_at(size)); }

// A folder of this run's, removed when the run ends.
class RunFolder {
public:
    explicit RunFolder(std::filesystem::path dir) : dir_(std::move(dir)) {}
    ~RunFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// A copy of the kept shop of this size in a new folder under the temporary folder, named after
// `purpose`, as the kept shop holds it (not migrated); removed when the copy ends.
class KeptShopCopy {
public:
    KeptShopCopy(const ShopSize& size, const std::string& purpose)
        : folder_(std::filesystem::temp_directory_path() /
                  ("tdm-" + purpose + "-" + std::string(size.name) + "-" + new_ulid(0))) {
        std::filesystem::copy(kept_shop(size), folder_.path(), std::filesystem::copy_options::recursive);
    }

    // The shop's data folder.
    const std::filesystem::path& dir() const { return folder_.path(); }

private:
    RunFolder folder_;
};

// This run's copy of the kept shop, brought to this build's schema.
inline const std::filesystem::path& migrated_shop(const ShopSize& size) {
    namespace fs = std::filesystem;
    static std::map<std::string, std::unique_ptr<RunFolder>> copies;
    auto& copy = copies[size.name];
    if (copy) return copy->path();
    copy = std::make_unique<RunFolder>(fs::temp_directory_path() /
                                       ("tdm-bench-migrated-" + std::string(size.name) + "-" + new_ulid(0)));
    fs::copy(kept_shop(size), copy->path(), fs::copy_options::recursive);
    log::init({}, false);
    Clock clock;
    freeze_at_kept_shop(clock, size);
    if (!init_app_state(copy->path(), "bench", clock)) std::abort();
    return copy->path();
}

// The run's copy of the shop, opened as the program opens it and signed in as its admin.
class OpenShop {
public:
    explicit OpenShop(const ShopSize& size) {
        freeze_at_kept_shop(clock_, size);
        state_ = std::move(init_app_state(migrated_shop(size), "bench", clock_).value());
        auto conn = state_->lock_db();
        const auto admin = conn->query_int("SELECT id FROM users WHERE username = 'bilal'");
        if (!admin || !*admin) std::abort();
        state_->set_session(
            Session{UserPublic{**admin, "Bilal Ahmed", "bilal", Role::admin, AuthKind::pin}, clock_.now()});
    }
    OpenShop(const OpenShop&) = delete;
    OpenShop& operator=(const OpenShop&) = delete;

    AppState& state() { return *state_; }
    std::string today() const { return instant_text(clock_.now()).substr(0, 10); }

private:
    Clock clock_;
    std::unique_ptr<AppState> state_;
};

}  // namespace tdm::bench
