// The users screen: who is listed in what order, what a new user gets, and the rules that keep
// the shop with at least one active admin.
#include "support/permission_record.h"
#include "users/users_fixture.h"

namespace tdm::testing {
namespace {

// Exercises the admin's user commands: creating, listing, updating and resetting secrets. Each
// test starts with an admin named chief in the session, whose id is kept because the self-demotion
// and last-admin rules depend on who is acting. Creation and update answer the whole user list, so
// a test picks its row by username and compares it with the expected fields and permissions.
// States that the commands would refuse to produce, such as an inactive acting admin, are written
// straight into the database.
class UserAdmin : public UsersFixture {
protected:
    void SetUp() override {
        UsersFixture::SetUp();
        chief = sign_in_as(Role::admin, "chief");
    }
    // No permissions are sent unless a test adds them under "input", and then the role's defaults
    // apply.
    Json new_user(const std::string& name, const std::string& username, const char* role = "cashier",
                  const std::string& secret = "1234", const char* kind = "pin") {
        return Json{{"input",
                     {{"name", name}, {"username", username}, {"role", role}, {"authKind", kind}, {"secret", secret}}}};
    }
    // An update carries the full permission record and replaces the stored one, so leaving out the
    // last argument sends permission_record(false) instead of keeping what the user had.
    Json update(std::int64_t id, const std::string& name, const char* role, bool active,
                Json permissions = permission_record(false)) {
        return Json{{"input",
                     {{"id", id}, {"name", name}, {"role", role}, {"isActive", active}, {"permissions", permissions}}}};
    }
    // The row of `username` in a user list.
    static Json row_of(const Json& list, const std::string& username) {
        for (const auto& row : list) {
            if (row["username"] == username) return row;
        }
        // A missing user gives a JSON null, which the is_object() check in the first test reports
        // along with the list.
        return nullptr;
    }
    // Uses count() to read an id. The username is pasted into the SQL text, so it must not contain
    // a quote.
    std::int64_t id_of(const std::string& username) {
        return count("SELECT id FROM users WHERE username = '" + username + "'");
    }
    std::int64_t chief = 0;
};

TEST_F(UserAdmin, new_user_is_stored_normalised_with_the_role_defaults) {
    // The name loses its outer spaces, and the username is trimmed and lower-cased as well, which
    // is why the row is looked up as ali.khan.
    auto list = ok("create_user", new_user("  Ali Khan ", " Ali.Khan ", "manager"));
    auto ali = row_of(list, "ali.khan");
    ASSERT_TRUE(ali.is_object()) << list.dump();
    EXPECT_EQ(ali["name"], "Ali Khan");
    EXPECT_EQ(ali["role"], "manager");
    EXPECT_EQ(ali["authKind"], "pin");
    EXPECT_EQ(ali["isActive"], true);
    EXPECT_EQ(ali["createdAt"], kStartInstant);
    EXPECT_EQ(ali["lastLoginAt"], nullptr);
    EXPECT_EQ(ali["lockedUntil"], nullptr);
    // A new manager gets all flags except the two set to false here.
    Json manager = permission_record(true);
    manager["canDeleteSupplier"] = false;
    manager["canDeleteExpense"] = false;
    EXPECT_EQ(ali["permissions"], manager);

    const auto id = id_of("ali.khan");
    EXPECT_EQ(user_int(id, "created_by"), chief);
    // Signing in proves that the stored secret works. It also replaces chief as the session's
    // user, but the create entry checked next was written before that and still names chief.
    login(id, "1234");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'create' AND user_id = " + std::to_string(chief) +
                    " AND entity = 'user' AND entity_id = '" + std::to_string(id) + "'"),
              1);
    auto conn = state->lock_db();
    auto after = conn->query_text("SELECT after_json FROM audit_log WHERE action = 'create'");
    // The full text is compared, so anything added to the audit record shows up here, above all
    // the new user's secret, which must not be in it.
    EXPECT_EQ(**after,
              R"({"name":"Ali Khan","permissions":{"canAddInventory":true,"canDeleteExpense":false,)"
              R"("canDeleteInvoice":true,"canDeleteSupplier":false,"canDownloadProducts":true,)"
              R"("canDownloadPurchases":true,"canDownloadSales":true,"canEditExpense":true,"canEditInvoice":true,)"
              R"("canSeeAnalytics":true,"canSeeExpenses":true,"canSeeReports":true,"maxDiscountKind":"none",)"
              R"("maxDiscountValue":0,"showDashboardGraphs":true,"showDashboardStats":true},"role":"manager",)"
              R"("username":"ali.khan"})");
}

TEST_F(UserAdmin, role_defaults_and_explicit_permissions) {
    // A new cashier starts with just these two flags on.
    Json cashier_defaults = permission_record(false);
    cashier_defaults["canEditInvoice"] = true;
    cashier_defaults["canSeeExpenses"] = true;
    auto list = ok("create_user", new_user("Cash", "cash"));
    EXPECT_EQ(row_of(list, "cash")["permissions"], cashier_defaults);

    auto admin_input = new_user("Second", "second", "admin");
    list = ok("create_user", admin_input);
    EXPECT_EQ(row_of(list, "second")["permissions"], permission_record(true));

    auto given = new_user("Limited", "limited");
    // The percent limit is held in hundredths of a percent: 10000 is 100 %, the highest value
    // accepted, and 10001 is refused in the next test.
    given["input"]["permissions"] = permission_record(true, "percent", 10000);
    list = ok("create_user", given);
    EXPECT_EQ(row_of(list, "limited")["permissions"], permission_record(true, "percent", 10000));

    // An admin stored with every flag off keeps them off in the list.
    auto bare_admin = new_user("Bare", "bare", "admin");
    // A value of 500 beside the kind "none" is stored as given and not reset to 0.
    bare_admin["input"]["permissions"] = permission_record(false, "none", 500);
    list = ok("create_user", bare_admin);
    EXPECT_EQ(row_of(list, "bare")["permissions"], permission_record(false, "none", 500));
}

TEST_F(UserAdmin, creation_checks_in_order_and_leaves_nothing_on_failure) {
    // This user makes the username ali taken, which the last case below and the one pairing it
    // with a bad PIN rely on.
    ok("create_user", new_user("Ali", "ali"));
    // Name, username and secret are all valid here, so only the discount limit can cause the
    // refusal.
    auto with_permissions = [&](const char* kind, std::int64_t value) {
        auto input = new_user("Disc", "disc");
        input["input"]["permissions"] = permission_record(false, kind, value);
        return input;
    };
    // Legend: case, arguments, expected key.
    const std::tuple<const char*, Json, const char*> cases[] = {
        {"empty name", new_user("   ", "someone"), "errors.nameRequired"},
        {"61 characters", new_user(std::string(61, 'n'), "someone"), "errors.nameRequired"},
        {"name before username", new_user("", "x"), "errors.nameRequired"},
        {"2 characters", new_user("Sam", "ab"), "errors.usernameFormat"},
        {"33 characters", new_user("Sam", std::string(33, 's')), "errors.usernameFormat"},
        {"space inside", new_user("Sam", "sam khan"), "errors.usernameFormat"},
        {"at sign", new_user("Sam", "sam@shop"), "errors.usernameFormat"},
        {"non-ascii letter", new_user("Sam", "s\u00E4m"), "errors.usernameFormat"},
        {"bad pin", new_user("Sam", "sam", "cashier", "12345"), "errors.pinFormat"},
        {"bad password", new_user("Sam", "sam", "cashier", "short", "password"), "errors.passwordFormat"},
        {"secret before taken name", new_user("Ali", "ALI", "cashier", "12"), "errors.pinFormat"},
        {"percent over 100", with_permissions("percent", 10001), "errors.discountLimit"},
        {"percent negative", with_permissions("percent", -1), "errors.discountLimit"},
        {"amount negative", with_permissions("amount", -1), "errors.discountLimit"},
        {"none negative", with_permissions("none", -1), "errors.discountLimit"},
        {"taken in other case", new_user("Ali", "ALI"), "errors.usernameTaken"},
    };
    // Counted after Ali was created, so a single user or audit entry left by a refused case
    // changes the numbers.
    const auto users = count("SELECT COUNT(*) FROM users");
    const auto entries = count("SELECT COUNT(*) FROM audit_log");
    // Cases with two faults fix the order of the checks: an empty name with username "x" reports
    // the name, and the taken username "ALI" with PIN "12" reports the PIN.
    for (const auto& [id, args, key] : cases) EXPECT_EQ(error_key("create_user", args), key) << id;
    EXPECT_EQ(count("SELECT COUNT(*) FROM users"), users);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), entries);
}

TEST_F(UserAdmin, boundary_names_and_limits_pass) {
    // These are the outermost accepted lengths: 60 characters for a name, 3 and 32 for a username.
    // One step further in either direction is refused in the test above.
    auto list = ok("create_user", new_user(std::string(60, 'n'), "abc"));
    EXPECT_EQ(row_of(list, "abc")["name"], std::string(60, 'n'));
    list = ok("create_user", new_user("Sam", std::string(32, 's')));
    EXPECT_EQ(row_of(list, std::string(32, 's'))["name"], "Sam");
    auto zero_amount = new_user("Zero", "zero");
    zero_amount["input"]["permissions"] = permission_record(false, "amount", 0);
    list = ok("create_user", zero_amount);
    EXPECT_EQ(row_of(list, "zero")["permissions"], permission_record(false, "amount", 0));
}

TEST_F(UserAdmin, only_admins_manage_users) {
    // This replaces chief in the session, so the refusals below are aimed at a manager.
    sign_in_as(Role::manager, "mgr");
    EXPECT_EQ(error_code("list_users"), "forbidden");
    EXPECT_EQ(error_code("create_user", new_user("Sam", "sam")), "forbidden");
    sign_out();
    EXPECT_EQ(error_code("list_users"), "not_authenticated");
}

TEST_F(UserAdmin, list_order_is_active_then_role_then_name) {
    // The permission rows refer to users and go first. Chief is added again last, so that the
    // order of insertion cannot pass for the expected order.
    exec("DELETE FROM user_permissions; DELETE FROM users WHERE username = 'chief'");
    add_user(Role::admin, "al", "1111", AuthKind::pin, "al");
    add_user(Role::cashier, "bea", "1111", AuthKind::pin, "Bea");
    add_user(Role::manager, "zed", "1111", AuthKind::pin, "zed");
    add_user(Role::admin, "bob", "1111", AuthKind::pin, "bob");
    add_user(Role::cashier, "amy", "1111", AuthKind::pin, "amy");
    exec("UPDATE users SET is_active = 0 WHERE username = 'al'");
    chief = add_user(Role::admin, "chief", "1111", AuthKind::pin, "chief");
    // The session still describes the deleted chief, so it is set again by hand with the new id.
    state->set_session(Session{UserPublic{chief, "chief", "chief", Role::admin, AuthKind::pin}, clock.now()});

    std::string names;
    for (const auto& row : ok("list_users")) names += row["name"].get<std::string>() + " ";
    // Active admins come first, then the manager, then the cashiers. Letter case is ignored within
    // a role: a plain byte order would put Bea before amy. Al is an admin but inactive, so he
    // comes last.
    EXPECT_EQ(names, "bob chief zed amy Bea al ");

    // One user without a permission row makes the whole list fail; the row is not skipped or
    // filled with defaults.
    exec("DELETE FROM user_permissions WHERE user_id = (SELECT id FROM users WHERE username = 'zed')");
    EXPECT_EQ(error_code("list_users"), "not_found");
}

TEST_F(UserAdmin, admins_cannot_demote_themselves) {
    // With a second active admin present, the last-admin rule cannot be what refuses chief's
    // demotion.
    ok("create_user", new_user("Other", "other", "admin"));
    auto list = ok("update_user", update(chief, "Chief Renamed", "admin", true));
    EXPECT_EQ(row_of(list, "chief")["name"], "Chief Renamed");
    EXPECT_EQ(error_key("update_user", update(chief, "Chief", "manager", true)), "errors.cannotDemoteSelf");
    EXPECT_EQ(error_key("update_user", update(chief, "Chief", "admin", false)), "errors.cannotDemoteSelf");
}

TEST_F(UserAdmin, renaming_oneself_reaches_the_signed_in_session) {
    ok("create_user", new_user("Other", "other", "admin"));
    // Renaming somebody else must leave the name in the session alone.
    ok("update_user", update(id_of("other"), "Other Renamed", "admin", true));
    EXPECT_EQ(ok("app_status")["session"]["name"], "chief");

    ok("update_user", update(chief, " Chief Renamed ", "admin", true));
    EXPECT_EQ(ok("app_status")["session"]["name"], "Chief Renamed");
    // The key is not compared, but error_key still fails the test if the update goes through. The
    // name in a refused update must not reach the session.
    error_key("update_user", update(chief, "Refused Name", "manager", true));
    EXPECT_EQ(ok("app_status")["session"]["name"], "Chief Renamed");
}

TEST_F(UserAdmin, the_last_active_admin_stays) {
    ok("create_user", new_user("Other", "other", "admin"));
    const auto other = id_of("other");
    // With two active admins, one may demote the other.
    ok("update_user", update(other, "Other", "manager", true));
    ok("update_user", update(other, "Other", "admin", true));

    // The acting admin's own row was changed meanwhile: only one active admin is left to count.
    exec("UPDATE users SET is_active = 0 WHERE username = 'chief'");
    // The session still holds chief as an admin, so the command runs, but in the table Other is
    // the only active admin. Deactivating and demoting are both refused, as either would leave
    // none.
    EXPECT_EQ(error_key("update_user", update(other, "Other", "admin", false)), "errors.lastAdmin");
    EXPECT_EQ(error_key("update_user", update(other, "Other", "cashier", true)), "errors.lastAdmin");

    // An inactive admin may be changed in any way without a count.
    exec("UPDATE users SET is_active = 1 WHERE username = 'chief'");
    ok("update_user", update(other, "Other", "admin", false));
    exec("UPDATE users SET is_active = 0 WHERE username = 'chief'");
    // No active admin exists at this point, yet the change passes: Other was already inactive, so
    // the number of active admins does not fall.
    ok("update_user", update(other, "Other", "cashier", false));
}

TEST_F(UserAdmin, update_changes_name_role_flags_and_audits_both_sides) {
    ok("create_user", new_user("Cash", "cash"));
    const auto cash = id_of("cash");
    // Name, role, active flag and permissions all change in one call, so the single audit entry
    // read below must show each of them on both sides.
    auto list =
        ok("update_user", update(cash, " Cashier One ", "manager", false, permission_record(true, "amount", 50000)));
    auto row = row_of(list, "cash");
    EXPECT_EQ(row["name"], "Cashier One");
    EXPECT_EQ(row["role"], "manager");
    EXPECT_EQ(row["isActive"], false);
    EXPECT_EQ(row["permissions"], permission_record(true, "amount", 50000));

    auto conn = state->lock_db();
    auto stmt = conn->prepare("SELECT before_json, after_json FROM audit_log WHERE action = 'update'");
    // Nothing else in this test writes an update entry, so the first row is the one wanted.
    ASSERT_TRUE(stmt && *stmt->step());
    auto before = parse_json_strict(stmt->get_text(0)).value;
    auto after = parse_json_strict(stmt->get_text(1)).value;
    EXPECT_EQ((*before)["isActive"], true);
    EXPECT_EQ((*before)["name"], "Cash");
    EXPECT_EQ((*before)["role"], "cashier");
    EXPECT_EQ((*before)["permissions"]["canAddInventory"], false);
    EXPECT_EQ((*after)["isActive"], false);
    EXPECT_EQ((*after)["name"], "Cashier One");
    EXPECT_EQ((*after)["permissions"]["maxDiscountKind"], "amount");
}

TEST_F(UserAdmin, update_of_an_unknown_user) {
    EXPECT_EQ(error_code("update_user", update(999, "Ghost", "cashier", true)), "not_found");
    // Id 999 does not exist, but the name and the discount limit are checked before the user is
    // looked up, so their errors come first.
    EXPECT_EQ(error_key("update_user", update(999, "", "cashier", true)), "errors.nameRequired");
    EXPECT_EQ(error_key("update_user", update(999, "Ghost", "cashier", true, permission_record(false, "none", -1))),
              "errors.discountLimit");
}

TEST_F(UserAdmin, secret_reset_unlocks_and_can_switch_kind) {
    const auto cash = add_user(Role::cashier, "cash", "2222");
    // The lock lasts until 09:00 and the clock stays at 08:15, so the later sign-in with the new
    // password depends on the reset having cleared it.
    exec("UPDATE users SET failed_attempts = 3, locked_until = '2026-10-09T09:00:00.000Z' WHERE username = 'cash'");
    auto reset = Json{{"userId", cash}, {"authKind", "password"}, {"newSecret", "open sesame"}};
    EXPECT_EQ(ok("reset_user_secret", reset), nullptr);
    EXPECT_EQ(user_int(cash, "failed_attempts"), 0);
    EXPECT_EQ(user_text(cash, "locked_until"), std::nullopt);
    EXPECT_EQ(user_text(cash, "auth_kind"), "password");
    EXPECT_EQ(last_audit(), R"(secret_reset {"authKind":"password","by":"admin"})");
    // The old PIN is refused as an ordinary wrong secret, although the account now uses a
    // password.
    EXPECT_EQ(login_error(cash, "2222"), "errors.invalidPin");
    EXPECT_EQ(login(cash, "open sesame")["authKind"], "password");

    // The sign-in above made the cashier the session's user. Chief was written without a usable
    // secret and cannot sign in, so the session is put back directly.
    state->set_session(Session{UserPublic{chief, "chief", "chief", Role::admin, AuthKind::pin}, clock.now()});
    // An admin may also reset their own secret with this command.
    ok("reset_user_secret", {{"userId", chief}, {"authKind", "pin"}, {"newSecret", "4321"}});
    EXPECT_EQ(error_code("reset_user_secret", {{"userId", 999}, {"authKind", "pin"}, {"newSecret", "4321"}}),
              "not_found");
    EXPECT_EQ(error_key("reset_user_secret", {{"userId", cash}, {"authKind", "pin"}, {"newSecret", "43210"}}),
              "errors.pinFormat");
}

TEST_F(UserAdmin, permissions_argument_needs_every_key) {
    auto input = new_user("Sam", "sam");
    Json p = permission_record(false);
    p.erase("maxDiscountValue");
    input["input"]["permissions"] = p;
    // An incomplete record is refused as a whole; the missing value is not filled in with a
    // default.
    EXPECT_EQ(run("create_user", input).outcome, commands::Outcome::refused);
    p = permission_record(false);
    // An unknown key does no harm once all the known ones are present. The same username is used
    // again, so this success also shows that the refused call created no user.
    p["somethingNew"] = true;
    input["input"]["permissions"] = p;
    ok("create_user", input);
}

}  // namespace
}  // namespace tdm::testing
