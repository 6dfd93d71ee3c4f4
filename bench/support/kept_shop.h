// The grown shops of shop_generator.h, generated once into $TDM_SCALE_SHOPS (default: the
// temporary folder) and kept there, so that two builds can be measured on the same files one after
// the other; a run never writes to them. A run copies each once and brings the copy to this
// build's schema (a migration is no part of a start being timed); every OpenShop opens that copy
// afresh, as the program opens its file when started again: a new connection with nothing read
// yet, the file's pages in the system's cache as a restart finds them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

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
    if (!init_app_state(copy->path(), "bench", clock)) std::abort();
    return copy->path();
}

// The run's copy of the shop, opened as the program opens it and signed in as its admin.
class OpenShop {
public:
    explicit OpenShop(const ShopSize& size) {
        clock_.freeze(clock_.now());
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
