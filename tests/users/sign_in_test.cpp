// Signing in and out: the session slot, the lockout that survives a refused sign-in, and the
// audit trail of both.
#include "users/users_fixture.h"

namespace tdm::testing {
namespace {

// Drives sign-in, logout and ping_activity for an admin and a cashier, and checks the reply, the
// user row, the session and the audit log against each other. Misses add up in failed_attempts
// until the fifth turns into a lock time in locked_until. Time moves only through advance_ms, so
// the lock and idle limits are tested to the millisecond. SetUp creates the users without signing
// anyone in, and the tests that expect an empty audit log depend on that.
class SignIn : public UsersFixture {
protected:
    void SetUp() override {
        UsersFixture::SetUp();
        owner = add_user(Role::admin, "owner", "1111", AuthKind::pin, "Owner");
        cashier = add_user(Role::cashier, "cash", "2222");
    }
    std::int64_t owner = 0;
    std::int64_t cashier = 0;
};

TEST_F(SignIn, right_secret_starts_the_session) {
    auto user = login(owner, "1111");
    // Comparing the whole dump also catches an extra field in the reply, which checks of single
    // fields would miss.
    EXPECT_EQ(user.dump(), R"({"id":)" + std::to_string(owner) +
                               R"(,"name":"Owner","username":"owner","role":"admin","authKind":"pin"})");
    EXPECT_EQ(session_user(), owner);
    EXPECT_EQ(user_text(owner, "last_login_at"), kStartInstant);
    EXPECT_EQ(last_audit(), "login -");
}

TEST_F(SignIn, refusal_is_committed_and_leaves_the_session_alone) {
    login(owner, "1111");
    EXPECT_EQ(login_error(cashier, "9999"), "errors.invalidPin");
    EXPECT_EQ(user_int(cashier, "failed_attempts"), 1);
    EXPECT_EQ(last_audit(), R"(login_failed {"attempts":1,"lock":false})");
    // The owner was signed in before the cashier's failed attempt and must still be.
    EXPECT_EQ(session_user(), owner);
}

TEST_F(SignIn, fifth_miss_locks_for_two_minutes) {
    for (int miss = 1; miss <= 4; ++miss) {
        EXPECT_EQ(login_error(cashier, "0000"), "errors.invalidPin") << miss;
        EXPECT_EQ(user_int(cashier, "failed_attempts"), miss);
    }
    advance_ms(1'000);
    EXPECT_EQ(login_error(cashier, "0000"), "errors.accountLocked");
    // Setting the lock puts the counter back to 0, while the audit entry keeps the 5 attempts that
    // led to it.
    EXPECT_EQ(user_int(cashier, "failed_attempts"), 0);
    // The miss came at 08:15:01, one second after the start, and two minutes are added to that.
    EXPECT_EQ(user_text(cashier, "locked_until"), "2026-10-09T08:17:01.000Z");
    EXPECT_EQ(last_audit(), R"(login_failed {"attempts":5,"lock":true})");

    // While locked even the right secret is refused, and nothing is counted or audited.
    const auto entries = count("SELECT COUNT(*) FROM audit_log");
    // This brings the clock to 08:17:00.999, one millisecond before the lock ends.
    advance_ms(119'999);
    EXPECT_EQ(login_error(cashier, "2222"), "errors.accountLocked");
    EXPECT_EQ(login_error(cashier, "0000"), "errors.accountLocked");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), entries);
    EXPECT_EQ(user_int(cashier, "failed_attempts"), 0);
    EXPECT_FALSE(session_user());

    // At the lock's end the right secret passes and clears it.
    advance_ms(1);
    login(cashier, "2222");
    EXPECT_EQ(user_text(cashier, "locked_until"), std::nullopt);
    EXPECT_EQ(user_text(cashier, "last_login_at"), "2026-10-09T08:17:01.000Z");
    EXPECT_EQ(session_user(), cashier);
}

TEST_F(SignIn, a_miss_after_the_lock_ran_out_counts_from_one) {
    // The lock ends exactly at the frozen present, which already counts as over. The miss is then
    // the first of a new series, and the stale lock time is removed.
    exec("UPDATE users SET locked_until = '2026-10-09T08:15:00.000Z' WHERE username = 'cash'");
    EXPECT_EQ(login_error(cashier, "0000"), "errors.invalidPin");
    EXPECT_EQ(user_int(cashier, "failed_attempts"), 1);
    EXPECT_EQ(user_text(cashier, "locked_until"), std::nullopt);
}

TEST_F(SignIn, unreadable_lock_counts_as_no_lock) {
    exec("UPDATE users SET locked_until = 'soon' WHERE username = 'cash'");
    EXPECT_EQ(login(cashier, "2222")["id"], cashier);
    EXPECT_EQ(session_user(), cashier);
    EXPECT_EQ(user_text(cashier, "locked_until"), std::nullopt);
}

TEST_F(SignIn, unknown_and_inactive_users_look_like_a_wrong_secret) {
    exec("UPDATE users SET is_active = 0 WHERE username = 'cash'");
    EXPECT_EQ(login_error(cashier, "2222"), "errors.invalidPin");
    // No user has the id 999, yet the answer is the same as for a wrong secret.
    EXPECT_EQ(login_error(999, "2222"), "errors.invalidPin");
    EXPECT_EQ(user_int(cashier, "failed_attempts"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), 0);
}

TEST_F(SignIn, signing_in_again_replaces_the_session_without_a_logout) {
    login(owner, "1111");
    login(cashier, "2222");
    login(cashier, "2222");
    EXPECT_EQ(session_user(), cashier);
    EXPECT_EQ(audit_count("login"), 3);
    EXPECT_EQ(audit_count("logout"), 0);
}

TEST_F(SignIn, logout_ends_the_session_once) {
    // Nobody is signed in yet: logout still succeeds but has nothing to audit.
    EXPECT_EQ(ok("logout", {{"reason", "manual"}}), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), 0);

    login(owner, "1111");
    EXPECT_EQ(ok("logout", {{"reason", "shift over"}}), nullptr);
    EXPECT_EQ(ok("logout", {{"reason", "manual"}}), nullptr);
    EXPECT_FALSE(session_user());
    EXPECT_EQ(audit_count("logout"), 1);
    EXPECT_EQ(last_audit(), R"(logout {"reason":"shift over"})");
    // count() is used here to read one integer, the id of the user on the single logout entry.
    EXPECT_EQ(count("SELECT user_id FROM audit_log WHERE action = 'logout'"), owner);
}

TEST_F(SignIn, ping_keeps_the_session_within_the_idle_window) {
    EXPECT_EQ(error_code("ping_activity"), "not_authenticated");
    login(cashier, "2222");
    // Default idle lock of 15 minutes, plus one minute of grace.
    advance_ms(16 * 60'000);
    // Exactly 960,000 ms idle still passes, and the ping restarts the window. The next advance of
    // 960,001 ms is measured from here and is one too many.
    EXPECT_EQ(ok("ping_activity")["id"], cashier);
    advance_ms(16 * 60'000 + 1);
    EXPECT_EQ(error_code("ping_activity"), "session_expired");
    // Expiry is reported once and ends the session, so the next call finds nobody signed in. The
    // logout after it has no session to end and writes no entry.
    EXPECT_EQ(error_code("ping_activity"), "not_authenticated");
    EXPECT_EQ(ok("logout", {{"reason", "idle"}}), nullptr);
    EXPECT_EQ(audit_count("logout"), 0);
}

}  // namespace
}  // namespace tdm::testing
