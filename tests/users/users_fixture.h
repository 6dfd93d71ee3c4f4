// A shop with users who can really sign in: their secrets are hashed with the production
// parameters, once per process per secret, so a story of many users stays quick.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "services/access/secrets.h"
#include "support/shop_fixture.h"
#include "util/ulid.h"

namespace tdm::testing {

class UsersFixture : public ShopFixture {
protected:
    static const std::string& hash_of(const std::string& secret) {
        static std::map<std::string, std::string> hashes;
        auto it = hashes.find(secret);
        if (it == hashes.end()) it = hashes.emplace(secret, *access::hash_secret(secret)).first;
        return it->second;
    }

    // Inserts an active user with the role's stored permission row left at the table defaults.
    std::int64_t add_user(Role role, const std::string& username, const std::string& secret,
                          AuthKind kind = AuthKind::pin, const std::string& name = "") {
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        std::string at = instant_text(clock.now());
        auto r =
            conn->run("INSERT INTO users (uuid, name, username, role, auth_kind, secret_hash, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
                      new_ulid(clock.now()), name.empty() ? username : name, username, to_text(role), to_text(kind),
                      hash_of(secret), at);
        EXPECT_TRUE(r) << r.error().display();
        std::int64_t id = conn->last_insert_id();
        auto p = conn->run("INSERT INTO user_permissions (user_id, updated_at) VALUES (?1, ?2)", id, at);
        EXPECT_TRUE(p) << p.error().display();
        return id;
    }

    Json login(std::int64_t id, const std::string& secret) { return ok("login", {{"userId", id}, {"secret", secret}}); }
    std::string login_error(std::int64_t id, const std::string& secret) {
        return error_key("login", {{"userId", id}, {"secret", secret}});
    }

    std::int64_t user_int(std::int64_t id, const std::string& column) {
        return count("SELECT " + column + " FROM users WHERE id = " + std::to_string(id));
    }
    std::optional<std::string> user_text(std::int64_t id, const std::string& column) {
        auto conn = state->lock_db();
        auto r = conn->query_text("SELECT " + column + " FROM users WHERE id = ?1", id);
        EXPECT_TRUE(r) << r.error().display();
        return r ? *r : std::nullopt;
    }
    // The last audit entry's action and after value, as "action after_json".
    std::string last_audit() {
        auto conn = state->lock_db();
        auto r = conn->query_text(
            "SELECT action || ' ' || COALESCE(after_json, '-') FROM audit_log ORDER BY id DESC LIMIT 1");
        return r && *r ? **r : "(none)";
    }
    std::int64_t audit_count(const std::string& action) {
        return count("SELECT COUNT(*) FROM audit_log WHERE action = '" + action + "'");
    }
    std::optional<std::int64_t> session_user() {
        auto s = state->session();
        return s ? std::optional<std::int64_t>(s->user.id) : std::nullopt;
    }
};

}  // namespace tdm::testing
