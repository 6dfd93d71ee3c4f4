// The access guards: the idle lock, roles, and permission flags read afresh on every call.
#include <gtest/gtest.h>

#include "db/repo/access/permissions.h"
#include "services/access/auth.h"
#include "support/permission_record.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using namespace access;

// The guards take the present time as an argument, so the tests pass instants relative to the
// sign-in and never have to move the clock.
class Guards : public ShopFixture {
protected:
    Instant signed_in_at = 0;

    std::int64_t sign_in(Role role) {
        auto id = sign_in_as(role);
        // Read straight after signing in, so it equals the session's first lastActivity as long as
        // the clock stands still.
        signed_in_at = clock.now();
        return id;
    }
    // A passing guard is reported as Internal, a kind no test here expects, so a guard that
    // wrongly lets a call through fails the comparison.
    ErrorKind kind_of(const Result<UserPublic>& r) { return r ? ErrorKind::Internal : r.error().kind(); }
    Permissions load(std::int64_t user_id) {
        auto conn = state->lock_db();
        auto p = repo::load_permissions(*conn, user_id);
        EXPECT_TRUE(p) << p.error().display();
        // After a failure is recorded this answers an empty record, because dereferencing a failed
        // result is not allowed.
        return p ? *p : Permissions{};
    }
};

TEST_F(Guards, idle_window_is_the_lock_minutes_plus_one_minute) {
    // (15 + 1) x 60,000 ms = 960,000 ms. The end of the window is inclusive.
    sign_in(Role::cashier);
    // 15 minutes give 960 s: exactly the window passes and refreshes the session.
    auto passed = require_session(*state, signed_in_at + 960'000);
    ASSERT_TRUE(passed);
    // The refreshed time starts a new window, which is why the next limit is counted from here, at
    // 2 x 960,000.
    EXPECT_EQ(state->session()->lastActivity, signed_in_at + 960'000);

    // A millisecond past the window closes the session; the next call finds nobody.
    EXPECT_EQ(kind_of(require_session(*state, signed_in_at + 2 * 960'000 + 1)), ErrorKind::SessionExpired);
    // Expiry removes the session, so SessionExpired is seen once and later calls get
    // NotAuthenticated.
    EXPECT_FALSE(state->session());
    EXPECT_EQ(kind_of(require_session(*state, signed_in_at + 2 * 960'000 + 2)), ErrorKind::NotAuthenticated);
}

TEST_F(Guards, idle_window_follows_the_setting) {
    // One minute plus one gives 120,000 ms. The first call lands on that limit and renews it, so
    // 240,001 is one millisecond too late.
    exec("UPDATE shop_settings SET idle_lock_minutes = 1 WHERE id = 1");
    sign_in(Role::cashier);
    ASSERT_TRUE(require_session(*state, signed_in_at + 120'000));
    EXPECT_EQ(kind_of(require_session(*state, signed_in_at + 240'001)), ErrorKind::SessionExpired);
}

TEST_F(Guards, a_clock_set_back_keeps_the_later_activity) {
    sign_in(Role::cashier);
    // One hour before the sign-in: the guard passes, but storing the earlier time would shorten
    // the window once the clock is put right.
    ASSERT_TRUE(require_session(*state, signed_in_at - 3'600'000));
    EXPECT_EQ(state->session()->lastActivity, signed_in_at);
}

TEST_F(Guards, roles) {
    // Legend: role, passes require_admin, passes require_manager.
    struct Case {
        Role role;
        bool admin;
        bool manager;
    } cases[] = {{Role::admin, true, true}, {Role::manager, false, true}, {Role::cashier, false, false}};
    for (const auto& c : cases) {
        // Each round signs in a new user, replacing the last one. All calls use the sign-in
        // instant, so the idle lock plays no part.
        sign_in(c.role);
        EXPECT_EQ(require_admin(*state, signed_in_at).ok(), c.admin) << to_text(c.role);
        EXPECT_EQ(require_manager(*state, signed_in_at).ok(), c.manager) << to_text(c.role);
        if (!c.admin) {
            EXPECT_EQ(kind_of(require_admin(*state, signed_in_at)), ErrorKind::Forbidden);
        }
    }
    sign_out();
    EXPECT_EQ(kind_of(require_admin(*state, signed_in_at)), ErrorKind::NotAuthenticated);
    EXPECT_EQ(kind_of(require_manager(*state, signed_in_at)), ErrorKind::NotAuthenticated);
    EXPECT_EQ(kind_of(require_permission(*state, signed_in_at, Permission::canSeeReports)),
              ErrorKind::NotAuthenticated);
}

TEST_F(Guards, permission_flags_are_read_on_every_call) {
    auto id = sign_in(Role::cashier);
    // The table's defaults give a new row can_edit_invoice = 1 and can_see_reports = 0.
    ASSERT_TRUE(require_permission(*state, signed_in_at, Permission::canEditInvoice));
    EXPECT_EQ(kind_of(require_permission(*state, signed_in_at, Permission::canSeeReports)), ErrorKind::Forbidden);

    // The row changes under a running session, so a copy kept from sign-in would fail here. The 2
    // shows that a flag need not be exactly 1 to count as set.
    exec("UPDATE user_permissions SET can_edit_invoice = 0, can_see_reports = 2 WHERE user_id = " + std::to_string(id));
    EXPECT_EQ(kind_of(require_permission(*state, signed_in_at, Permission::canEditInvoice)), ErrorKind::Forbidden);
    EXPECT_TRUE(require_permission(*state, signed_in_at, Permission::canSeeReports));

    exec("DELETE FROM user_permissions WHERE user_id = " + std::to_string(id));
    // For a non-admin a missing row is its own error, NotFound, and not a plain refusal.
    EXPECT_EQ(kind_of(require_permission(*state, signed_in_at, Permission::canEditInvoice)), ErrorKind::NotFound);
}

TEST_F(Guards, admins_hold_every_flag_without_a_row) {
    auto id = sign_in(Role::admin);
    exec("DELETE FROM user_permissions WHERE user_id = " + std::to_string(id));
    // The cast relies on the Permission values running from 0 to kPermissionFlagCount - 1 without
    // gaps.
    for (int flag = 0; flag < kPermissionFlagCount; ++flag) {
        EXPECT_TRUE(require_permission(*state, signed_in_at, static_cast<Permission>(flag))) << flag;
    }
}

TEST_F(Guards, load_permissions_answers_the_stored_row) {
    auto id = sign_in(Role::admin);
    exec("UPDATE user_permissions SET can_add_inventory = 2, can_edit_invoice = 0, show_dashboard_stats = 1, "
         "max_discount_kind = 'percent', max_discount_value = 1000 WHERE user_id = " +
         std::to_string(id));
    auto p = load(id);
    // Stored as it is, admin or not.
    EXPECT_TRUE(p.canAddInventory);
    // The admin's pass on every flag belongs to require_permission; the loader reports the 0 in
    // the row.
    EXPECT_FALSE(p.canEditInvoice);
    EXPECT_TRUE(p.canSeeExpenses);
    EXPECT_TRUE(p.showDashboardStats);
    EXPECT_EQ(p.maxDiscountKind, DiscountLimitKind::percent);
    EXPECT_EQ(p.maxDiscountValue, 1000);
    Json wire_record = permission_record(false, "percent", 1000);
    wire_record["canAddInventory"] = true;
    wire_record["canSeeExpenses"] = true;
    wire_record["showDashboardStats"] = true;
    // Comparing the whole written record also covers the fields not checked one by one above.
    EXPECT_EQ(wire::write(p).dump(), wire_record.dump());

    // Taken only now, because load() takes the same connection itself. From here the test writes
    // through conn, not exec().
    auto conn = state->lock_db();
    db::UncheckedWrites fixture_rows(*conn);
    auto missing = repo::load_permissions(*conn, 9999);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
    // A text in a flag column is a database fault, not an unset flag.
    ASSERT_TRUE(
        conn->exec("UPDATE user_permissions SET can_see_reports = 'yes' WHERE user_id = " + std::to_string(id)));
    auto wrong = repo::load_permissions(*conn, id);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().kind(), ErrorKind::Database);
}

}  // namespace
}  // namespace tdm::testing
