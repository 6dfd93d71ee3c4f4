// The status record the front end loads first, the admin's clock confirmation with its lockout,
// and the about and integrity reports.
#include <gtest/gtest.h>

#include "db/migrations.h"
#include "services/access/secrets.h"
#include "setup/setup_fixture.h"
#include "util/ulid.h"

namespace tdm::testing {
namespace {

// Checks app_status, confirm_clock, about and check_integrity on shops whose users, clock and rows
// the tests arrange themselves. add_user() stores a real hash of the PIN, so confirm_clock can
// verify it with nobody signed in. mark_clock() plants the last-seen time, set_clock() then moves
// the clock behind it, and confirm() builds the arguments of the command. Tests that need a
// finished shop go through complete_setup(); others write rows straight into a new one. Idle and
// lockout limits are reached by advancing the test clock, without waiting.
class SystemStatus : public SetupShop {
protected:
    // A user who can really sign in with `pin`.
    std::int64_t add_user(Role role, const std::string& name, const std::string& pin = "1234", bool active = true) {
        auto hash = access::hash_secret(pin);
        EXPECT_TRUE(hash);
        auto conn = state->lock_db();
        // This object lives until the function returns, so both inserts below run within its
        // scope.
        db::UncheckedWrites fixture_rows(*conn);
        std::string at = instant_text(clock.now());
        // The name serves as the username too, so two users in one test need different names.
        // Parameter ?7 fills both time columns.
        auto r = conn->run("INSERT INTO users (uuid, name, username, role, auth_kind, secret_hash, is_active, "
                           "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 'pin', ?5, ?6, ?7, ?7)",
                           new_ulid(clock.now()), name, name, to_text(role), *hash, active, at);
        EXPECT_TRUE(r) << r.error().display();
        // The id is read before the next insert, which could replace the connection's last
        // inserted id.
        std::int64_t id = conn->last_insert_id();
        EXPECT_TRUE(conn->run("INSERT INTO user_permissions (user_id, updated_at) VALUES (?1, ?2)", id, at));
        return id;
    }

    // The clock mark as the last write at the start instant left it.
    void mark_clock() {
        // OR REPLACE makes this work whether or not a mark is already stored. The value equals
        // kStartInstant, against which a later test compares it.
        exec("INSERT OR REPLACE INTO app_meta (key, value) VALUES ('last_seen_utc', '2026-10-09T08:15:00.000Z')");
    }

    Json confirm(std::int64_t user, const std::string& secret) {
        return Json{{"adminUserId", user}, {"secret", secret}};
    }
};

TEST_F(SystemStatus, a_new_shop_before_setup) {
    auto status = ok("app_status");
    // Layout and start screen are null before an industry is chosen, while the industry itself is
    // an empty string.
    Json expected_start = {{"setupComplete", false},
                           {"shopName", ""},
                           {"branchName", ""},
                           {"industry", ""},
                           {"layout", nullptr},
                           {"startScreen", nullptr},
                           {"modules", Json::array()},
                           {"productFields", Json::array()},
                           {"customerFields", Json::array()},
                           {"idleLockMinutes", 15},
                           {"users", Json::array()}};
    for (const auto& [key, value] : expected_start.items()) EXPECT_EQ(status[key], value) << key;
    EXPECT_EQ(status["clock"]["state"], "ok");
    EXPECT_TRUE(status["session"].is_null());
    EXPECT_TRUE(status["permissions"].is_null());
    EXPECT_EQ(status["fontScalePct"], 100);
    EXPECT_EQ(status["region"]["currencyCode"], "PKR");
    EXPECT_TRUE(status["restoreSetAside"].is_null());
    // The keys are collected in the order of the answer, so a field that is added, dropped,
    // renamed or moved fails here even if its value is not checked above.
    std::vector<std::string> keys;
    for (const auto& [key, value] : status.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"setupComplete", "shopName", "branchName", "industry", "layout",
                                              "startScreen", "modules", "productFields", "customerFields",
                                              "idleLockMinutes", "users", "clock", "session", "permissions",
                                              "fontScalePct", "appVersion", "region", "restoreSetAside"}));
}

// Names sort without regard to case: "delta" comes before "Echo", although a capital E has the
// lower byte value. The inactive admin is left out, and zulu has id 3 because it was the third
// user added.
TEST_F(SystemStatus, users_list_admins_then_managers_then_cashiers_by_name) {
    add_user(Role::cashier, "Alpha");
    add_user(Role::manager, "Echo");
    add_user(Role::admin, "zulu");
    add_user(Role::manager, "delta");
    add_user(Role::admin, "gone", "1234", false);
    Json users = ok("app_status")["users"];
    std::vector<std::string> names;
    for (const auto& u : users) names.push_back(u["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"zulu", "delta", "Echo", "Alpha"}));
    EXPECT_EQ(users[0].dump(), R"({"id":3,"name":"zulu","username":"zulu","role":"admin","authKind":"pin"})");
}

// Legend: industry, modules, the status layout and start screen.
TEST_F(SystemStatus, the_counter_layout_follows_the_modules) {
    struct Row {
        const char* industry;
        std::vector<std::string> modules;
        const char* layout;
        const char* start;
    };
    // With vehicles the layout is "service", even beside quick_sale; with quick_sale alone it is
    // "retail", even for an oil-change shop. With neither, the industry decides. The start screen
    // stays that of the industry: the workshop opens on job_cards although that module is not
    // sent.
    const std::vector<Row> rows = {
        {"general_store", {"vehicles", "quick_sale"}, "service", "pos"},
        {"oil_change", {"quick_sale"}, "retail", "pos"},
        {"spare_parts", {}, "retail", "pos"},
        {"oil_change", {}, "service", "pos"},
        {"auto_workshop", {"part_numbers"}, "service", "job_cards"},
    };
    for (const auto& row : rows) {
        fresh_shop();
        Json input = setup_input();
        input["industry"] = row.industry;
        input["modules"] = row.modules;
        // With credit allowed, setup would add the credit module to every row; switching it off
        // keeps the module lists as written.
        input["invoice"]["creditAllowed"] = false;
        complete_setup(input);
        auto status = ok("app_status");
        EXPECT_EQ(status["layout"], row.layout) << row.industry;
        EXPECT_EQ(status["startScreen"], row.start) << row.industry;
        EXPECT_TRUE(status["setupComplete"]);
        EXPECT_EQ(status["industry"], row.industry);
    }
    // This reads the shop of the last row, the workshop, which is still open after the loop.
    EXPECT_EQ(ok("app_status")["productFields"][3], "part_numbers");
}

TEST_F(SystemStatus, a_signed_in_user_gets_session_permissions_and_text_size) {
    std::int64_t admin = set_up_and_sign_in();
    exec("UPDATE users SET font_scale_pct = 120");
    // The stored limits are set against the admin on purpose: the status below must still allow
    // reports and show no discount limit, so an admin's permissions do not come from this row.
    exec("UPDATE user_permissions SET can_see_reports = 0, max_discount_kind = 'amount', max_discount_value = 5");
    auto status = ok("app_status");
    EXPECT_EQ(status["session"]["id"], admin);
    EXPECT_EQ(status["fontScalePct"], 120);
    EXPECT_TRUE(status["permissions"]["canSeeReports"]);
    EXPECT_EQ(status["permissions"]["maxDiscountKind"], "none");
    EXPECT_EQ(status["permissions"]["maxDiscountValue"], 0);
    EXPECT_EQ(status["modules"].dump(), R"(["vehicles","service_due","services","loose_units","commission","credit"])");
    EXPECT_EQ(status["branchName"], "Main");

    // Calling it counts as activity; a session idle past its window ends.
    advance_ms(14 * 60'000);
    EXPECT_FALSE(ok("app_status")["session"].is_null());
    advance_ms(16 * 60'000 + 1);
    EXPECT_TRUE(ok("app_status")["session"].is_null());
    EXPECT_EQ(error_code("about"), "not_authenticated");
}

TEST_F(SystemStatus, an_admin_confirms_a_clock_that_went_back) {
    std::int64_t admin = add_user(Role::admin, "owner");
    mark_clock();
    // The clock now stands two hours before the mark, from 08:15 to 06:15, which gives the 120
    // minutesBehind in the audit entry.
    set_clock("2026-10-09T06:15:00.000Z");
    EXPECT_EQ(ok("app_status")["clock"]["state"], "behind");
    auto after = ok("confirm_clock", confirm(admin, "1234"));
    // Confirming moves the mark back to the present clock, so lastSeen equals now and nothing is
    // behind any more.
    EXPECT_EQ(after.dump(), R"({"state":"ok","now":"2026-10-09T06:15:00.000Z","lastSeen":"2026-10-09T06:15:00.000Z",)"
                            R"("minutesBehind":0,"daysAhead":0})");
    EXPECT_EQ(text_of("SELECT value FROM app_meta WHERE key = 'last_seen_utc'"), "2026-10-09T06:15:00.000Z");
    // The entry carries the id of the admin who gave the secret, although no one is signed in.
    EXPECT_EQ(text_of("SELECT action || '|' || entity || '|' || IFNULL(entity_id, 'NULL') || '|' || user_id || '|' || "
                      "before_json || '|' || after_json FROM audit_log WHERE action = 'clock_confirm'"),
              "clock_confirm|system|NULL|" + std::to_string(admin) +
                  R"(|{"daysAhead":0,"lastSeen":"2026-10-09T08:15:00.000Z","minutesBehind":120,)"
                  R"("now":"2026-10-09T06:15:00.000Z","state":"behind"}|{"now":"2026-10-09T06:15:00.000Z"})");
    // With the clock "ok" the mark is still rewritten and the entry still made.
    advance_ms(1000);
    ok("confirm_clock", confirm(admin, "1234"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'clock_confirm'"), 2);
}

TEST_F(SystemStatus, a_manager_cannot_confirm_the_clock) {
    std::int64_t manager = add_user(Role::manager, "shift");
    // Three earlier failures are planted so that the reset is visible. The secret is checked
    // before the role: a correct PIN clears the counter, and only then is the manager refused.
    exec("UPDATE users SET failed_attempts = 3");
    mark_clock();
    set_clock("2026-10-09T06:15:00.000Z");
    EXPECT_EQ(error_code("confirm_clock", confirm(manager, "1234")), "forbidden");
    // The right secret still cleared the counter; the clock mark did not move.
    EXPECT_EQ(count("SELECT failed_attempts FROM users"), 0);
    EXPECT_EQ(text_of("SELECT value FROM app_meta WHERE key = 'last_seen_utc'"), kStartInstant);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'clock_confirm'"), 0);
    // An unknown user id gets the same answer as a wrong secret.
    EXPECT_EQ(error_code("confirm_clock", confirm(999, "1234")), "invalid_pin");
}

TEST_F(SystemStatus, wrong_secrets_count_toward_the_lockout_and_stay_counted) {
    std::int64_t admin = add_user(Role::admin, "owner");
    // The count must survive although each call ends in an error; if the failed command also undid
    // its counter, the fifth attempt would never lock the account.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        EXPECT_EQ(error_code("confirm_clock", confirm(admin, "9999")), "invalid_pin") << attempt;
        EXPECT_EQ(count("SELECT failed_attempts FROM users"), attempt);
    }
    // The fifth wrong secret already reports the lock instead of invalid_pin, and it is logged as
    // a failed login like the four before it.
    EXPECT_EQ(error_code("confirm_clock", confirm(admin, "9999")), "account_locked");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'login_failed'"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE locked_until IS NOT NULL"), 1);
    // After 60 seconds even the right PIN is refused. After 61 more, 121 in all, it is accepted,
    // so the lock ends somewhere between these two points.
    advance_ms(60'000);
    EXPECT_EQ(error_code("confirm_clock", confirm(admin, "1234")), "account_locked");
    advance_ms(61'000);
    ok("confirm_clock", confirm(admin, "1234"));
}

TEST_F(SystemStatus, about_counts_live_rows) {
    std::int64_t cashier = sign_in_as(Role::cashier);
    (void)cashier;
    exec("INSERT INTO products (uuid, name, created_at, updated_at) VALUES ('p1', 'A', 'x', 'x'), ('p2', 'B', 'x', "
         "'x')");
    // The deleted product keeps its row and only gets deleted_at, so a plain row count would give
    // 2 instead of the 1 expected below.
    exec("UPDATE products SET deleted_at = 'x' WHERE uuid = 'p2'");
    auto info = ok("about");
    EXPECT_EQ(info["appVersion"], state->app_version());
    EXPECT_EQ(info["schemaVersion"], db::kSchemaVersion);
    EXPECT_EQ(info["invoices"], 0);
    EXPECT_EQ(info["products"], 1);
    EXPECT_TRUE(info["firstDate"].is_null());
    EXPECT_TRUE(info["lastDate"].is_null());
    // The exact size varies, but a database file is made of whole pages, so the remainder must be
    // 0.
    EXPECT_EQ(info["dbSizeBytes"].get<std::int64_t>() % count("PRAGMA page_size"), 0);
    EXPECT_EQ(info["dataDir"], (dir.path() / "data").string());
    // The cashier may read the about report but not run the integrity check.
    EXPECT_EQ(error_code("check_integrity"), "forbidden");
}

TEST_F(SystemStatus, the_integrity_check_finds_an_altered_audit_row) {
    sign_in_as(Role::admin);
    // Signing in through the fixture leaves the audit log empty, so the check passes with 0 rows
    // and the first switch below gets id 1.
    EXPECT_EQ(
        ok("check_integrity").dump(),
        R"({"databaseOk":true,"databaseMessage":"ok","audit":{"ok":true,"checked":0,"firstBadId":null},"keptCopies":[]})");
    // Each switch writes one audit row, so the four modules give ids 1 to 4.
    for (const char* module : {"gst", "credit", "coupons", "targets"}) {
        ok("set_module", {{"module", module}, {"enabled", true}});
    }
    // The trigger goes first so that it cannot stop the change to row 3. The check then passes
    // rows 1 and 2 and ends at the altered one: checked is 2, firstBadId is 3, and row 4 is not
    // counted.
    exec("DROP TRIGGER audit_log_no_update");
    exec("UPDATE audit_log SET after_json = '[]' WHERE id = 3");
    EXPECT_EQ(ok("check_integrity")["audit"].dump(), R"({"ok":false,"checked":2,"firstBadId":3})");
}

}  // namespace
}  // namespace tdm::testing
