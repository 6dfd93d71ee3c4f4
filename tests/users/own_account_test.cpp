// The signed-in user's own account (secret change, text size) and the owner's way back in with
// the recovery code.
#include "db/repo/settings.h"
#include "users/users_fixture.h"

namespace tdm::testing {
namespace {

// Runs the commands for changing one's own secret, the text size and the recovery code, then reads
// the user row, the audit log and the session to see what each left behind. The first class signs
// a cashier in before each test, because its commands act on the session's user. The second starts
// signed out, with an admin, a manager and a stored recovery hash. The clock stands still
// throughout, so a lock set in the future holds until a command clears it.
class OwnAccount : public UsersFixture {
protected:
    void SetUp() override {
        UsersFixture::SetUp();
        cashier = add_user(Role::cashier, "cash", "2222");
        login(cashier, "2222");
    }
    Json change(const std::string& current, const std::string& next) {
        return Json{{"current", current}, {"newSecret", next}};
    }
    std::int64_t cashier = 0;
};

TEST_F(OwnAccount, secret_change_needs_the_current_secret) {
    EXPECT_EQ(ok("change_my_secret", change("2222", "7777")), nullptr);
    EXPECT_EQ(last_audit(), R"(secret_reset {"via":"self"})");
    EXPECT_EQ(login_error(cashier, "2222"), "errors.invalidPin");
    login(cashier, "7777");
}

TEST_F(OwnAccount, wrong_current_secret_counts_toward_the_lock) {
    for (int miss = 1; miss <= 4; ++miss) {
        EXPECT_EQ(error_key("change_my_secret", change("0000", "7777")), "errors.invalidPin");
    }
    EXPECT_EQ(user_int(cashier, "failed_attempts"), 4);
    EXPECT_EQ(error_key("change_my_secret", change("0000", "7777")), "errors.accountLocked");
    // The fifth miss set the lock, so even the right secret is refused now. That sixth request is
    // not audited, which is why login_failed stands at 5 below, and the session survives the lock.
    EXPECT_EQ(error_key("change_my_secret", change("2222", "7777")), "errors.accountLocked");
    EXPECT_EQ(session_user(), cashier);
    EXPECT_EQ(audit_count("login_failed"), 5);
    EXPECT_EQ(audit_count("secret_reset"), 0);
}

TEST_F(OwnAccount, malformed_new_secret_is_refused_before_the_current_one_is_checked) {
    // Both secrets are bad here. The format error wins, and the counter staying at 0 shows that
    // the wrong current secret was never counted as a miss.
    EXPECT_EQ(error_key("change_my_secret", change("0000", "long password")), "errors.pinFormat");
    EXPECT_EQ(user_int(cashier, "failed_attempts"), 0);
    sign_out();
    EXPECT_EQ(error_code("change_my_secret", change("2222", "7777")), "not_authenticated");
}

TEST_F(OwnAccount, text_size_is_kept_between_80_and_150) {
    // Legend: asked, stored.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{100, 100}, {80, 80},   {79, 80},   {0, 80},
                                                           {-5, 80},   {150, 150}, {151, 150}, {1000, 150}};
    // Values out of range are pulled to the nearer limit instead of being refused: 79 is stored as
    // 80 and 151 as 150, and the command answers the stored value.
    for (auto [asked, stored] : cases) {
        EXPECT_EQ(ok("set_font_scale", {{"pct", asked}}), stored) << asked;
        EXPECT_EQ(user_int(cashier, "font_scale_pct"), stored) << asked;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action NOT IN ('login')"), 0);
}

class Recovery : public UsersFixture {
protected:
    void SetUp() override {
        UsersFixture::SetUp();
        owner = add_user(Role::admin, "owner", "1111");
        manager = add_user(Role::manager, "boss", "3333");
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        // Only the hash of the code is stored, so tests must send kCode itself.
        auto stored = repo::write_app_meta(*conn, access::kRecoveryHashKey, *access::hash_recovery_code(kCode));
        ASSERT_TRUE(stored);
    }
    Json recover(const std::string& username, const std::string& code, const std::string& next = "5555") {
        return Json{{"username", username}, {"recoveryCode", code}, {"newSecret", next}};
    }
    static constexpr const char* kCode = "K7QM-3XHT-PW9A";
    std::int64_t owner = 0;
    std::int64_t manager = 0;
};

TEST_F(Recovery, code_as_typed_sets_a_new_secret_and_retires_itself) {
    // The lock runs to 09:00 while the clock stands at 08:15, so the sign-in with 5555 below works
    // only if recovery cleared it.
    exec("UPDATE users SET failed_attempts = 0, locked_until = '2026-10-09T09:00:00.000Z' WHERE username = 'owner'");
    auto result = ok("recover_admin", recover("  Owner ", "k7qm 3xht pw9a"));
    const std::string next_code = result["newRecoveryCode"].get<std::string>();
    // Three groups of four characters and two dashes make 14.
    EXPECT_EQ(next_code.size(), 14u);
    EXPECT_EQ(last_audit(), R"(secret_reset {"via":"recovery_code"})");
    EXPECT_FALSE(session_user());
    EXPECT_EQ(user_text(owner, "locked_until"), std::nullopt);
    login(owner, "5555");

    EXPECT_EQ(error_key("recover_admin", recover("owner", kCode)), "errors.recoveryInvalid");
    ok("recover_admin", recover("owner", next_code, "6666"));
    login(owner, "6666");
}

// Three of the four cases send the right code, so their refusal can only come from the user named.
// The shared key keeps a caller from learning which part was wrong.
TEST_F(Recovery, every_wrong_request_looks_the_same_and_keeps_the_code) {
    exec("INSERT INTO users (uuid, name, username, role, secret_hash, created_at, updated_at, is_active) "
         "VALUES ('u-gone', 'Gone', 'gone', 'admin', 'x', 'now', 'now', 0)");
    // Legend: case, username, code.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"wrong code", "owner", "K7QM-3XHT-PW9B"},
        {"manager", "boss", kCode},
        {"inactive admin", "gone", kCode},
        {"nobody", "ghost", kCode},
    };
    for (auto [id, username, code] : cases) {
        EXPECT_EQ(error_key("recover_admin", recover(username, code)), "errors.recoveryInvalid") << id;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), 0);
    // Five digits are no valid PIN. The success that follows shows that this refusal did not use
    // up the code.
    EXPECT_EQ(error_key("recover_admin", recover("owner", kCode, "55555")), "errors.pinFormat");
    ok("recover_admin", recover("owner", kCode));
}

TEST_F(Recovery, a_shop_without_a_code_refuses_every_request) {
    // The literal has to name the same key as access::kRecoveryHashKey, or the row from SetUp
    // would stay and the request would succeed.
    exec("DELETE FROM app_meta WHERE key = 'admin_recovery_hash'");
    EXPECT_EQ(error_key("recover_admin", recover("owner", kCode)), "errors.recoveryInvalid");
}

}  // namespace
}  // namespace tdm::testing
