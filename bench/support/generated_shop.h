// A shop for the benches: a new data folder in the temporary directory, the schema made by the
// normal start-up, filled by one generator script (set-based inserts, so even a large shop takes
// seconds), checkpointed, and signed in as an admin. The folder is removed when the shop ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/instant.h"
#include "startup/open_shop.h"
#include "util/log.h"
#include "util/ulid.h"

namespace tdm::bench {

class GeneratedShop {
public:
    // `name` tells the temporary folders apart; `start` is the frozen clock's instant.
    GeneratedShop(std::string_view name, std::string_view start, const char* generate) {
        log::init({}, false);
        now_ = *parse_instant(start);
        clock_.freeze(now_);
        dir_ = std::filesystem::temp_directory_path() / ("tdm-" + std::string(name) + "-bench-" + new_ulid(0));
        std::filesystem::create_directories(dir_);
        state_ = std::move(init_app_state(dir_ / "data", "bench", clock_).value());
        auto conn = state_->lock_db();
        if (!conn->exec(generate)) std::abort();
        if (!conn->run("INSERT INTO users (uuid, name, username, role, auth_kind, secret_hash, created_at, updated_at) "
                       "VALUES ('BENCHUSER', 'Bench', 'bench', 'admin', 'pin', 'x', ?1, ?1)",
                       std::string(start))) {
            std::abort();
        }
        const std::int64_t user = conn->last_insert_id();
        if (!conn->query_text("PRAGMA wal_checkpoint(TRUNCATE)")) std::abort();
        state_->set_session(Session{UserPublic{user, "Bench", "bench", Role::admin, AuthKind::pin}, now_});
    }
    ~GeneratedShop() {
        state_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    GeneratedShop(const GeneratedShop&) = delete;
    GeneratedShop& operator=(const GeneratedShop&) = delete;

    AppState& state() { return *state_; }
    // The temporary folder; the shop's data folder is its "data" subfolder.
    const std::filesystem::path& dir() const { return dir_; }

    // Moves the clock on by `ms` and keeps the session active, so that each write lands at a later
    // instant, as in a real shop.
    Instant advance(Instant ms) {
        now_ += ms;
        clock_.freeze(now_);
        auto session = state_->session();
        session->lastActivity = now_;
        state_->set_session(session);
        return now_;
    }

private:
    Clock clock_;
    Instant now_ = 0;
    std::filesystem::path dir_;
    std::unique_ptr<AppState> state_;
};

}  // namespace tdm::bench
