// A shop on a temporary data folder, with the clock frozen, for command tests:
//
//   TEST_F(ShopFixture, brand_names_are_unique) {
//       sign_in_as(Role::admin);
//       ok("save_brand", {{"id", nullptr}, {"name", "Shell"}, {"isActive", true}});
//       EXPECT_EQ(error_key("save_brand", {{"id", nullptr}, {"name", "shell"}, {"isActive", true}}),
//                 "errors.brandTaken");
//   }
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "commands/dispatcher.h"
#include "services/app_state.h"
#include "util/json.h"
#include "util/ulid.h"

namespace tdm::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline constexpr const char* kStartInstant = "2026-10-09T08:15:00.000Z";

class ShopFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    commands::Reply run(std::string_view name, const Json& args = Json::object());
    // The result of a command that must succeed (the test fails otherwise).
    Json ok(std::string_view name, const Json& args = Json::object());
    // The messageKey of a command that must fail with an error record.
    std::string error_key(std::string_view name, const Json& args = Json::object());
    // The code of a command that must fail with an error record.
    std::string error_code(std::string_view name, const Json& args = Json::object());

    // Inserts a user straight into the database (no secret that can sign in) and makes it the
    // session; answers its id. For tests of commands other than sign-in.
    std::int64_t sign_in_as(Role role, const std::string& username = "");
    void sign_out() { state->set_session(std::nullopt); }

    void set_clock(const std::string& instant_text);
    void advance_ms(Instant ms) { clock.freeze(clock.now() + ms); }
    // Runs one statement and answers the new row's id (fixture rows written straight in, outside
    // any write transaction).
    template <typename... Args>
    std::int64_t insert(std::string_view sql, const Args&... args) {
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        auto r = conn->run(sql, args...);
        EXPECT_TRUE(r) << r.error().display();
        return conn->last_insert_id();
    }
    // The first column of the first row as text, or nothing.
    template <typename... Args>
    std::optional<std::string> text(std::string_view sql, const Args&... args) {
        auto conn = state->lock_db();
        auto r = conn->query_text(sql, args...);
        EXPECT_TRUE(r) << r.error().display();
        return r ? *r : std::nullopt;
    }
    // The first column of the first row as an integer, with bound values; -1 when there is none.
    template <typename... Args>
    std::int64_t number(std::string_view sql, const Args&... args) {
        auto conn = state->lock_db();
        auto r = conn->query_int(sql, args...);
        EXPECT_TRUE(r) << r.error().display();
        return r && *r ? **r : -1;
    }
    // Runs one query that answers one integer (counts in assertions).
    std::int64_t count(std::string_view sql);
    void exec(std::string_view sql);

    std::string uuid() { return new_ulid(clock.now()); }
    std::string now_text() { return instant_text(clock.now()); }
    void set_module(const std::string& module, bool on) {
        insert("INSERT INTO business_modules (module, enabled, updated_at) VALUES (?1, ?2, ?3) "
               "ON CONFLICT(module) DO UPDATE SET enabled = excluded.enabled",
               module, on, now_text());
    }

    TempDir dir;
    Clock clock;
    std::unique_ptr<AppState> state;
};

}  // namespace tdm::testing
