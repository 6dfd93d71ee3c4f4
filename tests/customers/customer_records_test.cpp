// Saving, opening and deleting customers: the order of the checks, the stored forms, the credit
// limit while the credit module is off, the sales person, the audit entries and the balance
// guard of a deletion.
#include <gtest/gtest.h>

#include "customers/customer_shop.h"

namespace tdm::testing {
namespace {

// Saves, opens and deletes customers through the commands, then reads the customers and audit_log
// tables to see what was really stored. refusal() sends an otherwise valid customer with a few
// keys changed and returns only the error key, so each case shows which check answered first.
// States the commands would not produce, such as a credit limit kept from earlier or a deleted
// staff member, are written straight into the tables before the command under test runs.
class CustomerRecords : public CustomerShop {
protected:
    // A null id makes the save a create, any other id an update of that customer. The name is Ali
    // Raza unless changes replaces it.
    std::string refusal(const Json& changes, Json id = nullptr) {
        return error_key("save_customer", {{"id", id}, {"input", customer("Ali Raza", changes)}});
    }
};

TEST_F(CustomerRecords, input_checks_come_in_their_fixed_order) {
    const std::string long121(121, 'x');
    // Legend: case | changes to a valid customer | expected key
    struct Case {
        const char* name;
        Json changes;
        const char* key;
    };
    // Cases that break two rules pin the order: email, then discount, then name. An overlong name
    // answers errors.nameRequired, not errors.tooLong, and a negative credit limit shares the
    // discount key. The cnic case has 13 digits and 8 dashes, 21 characters: its formatted form
    // would be only 15 long, so the length is measured on the typed text.
    const Case cases[] = {
        {"email too long", {{"email", std::string(119, 'a') + "@."}}, "errors.tooLong"},
        {"email without dot", {{"email", "ali@example"}}, "errors.emailFormat"},
        {"email beats discount",
         {{"email", "ali"}, {"discountKind", "percent"}, {"maxDiscountValue", -1}},
         "errors.emailFormat"},
        {"email beats name", {{"email", "ali"}, {"name", ""}}, "errors.emailFormat"},
        {"percent above 10000", {{"discountKind", "percent"}, {"maxDiscountValue", 10001}}, "errors.discountLimit"},
        {"percent below 0", {{"discountKind", "percent"}, {"maxDiscountValue", -1}}, "errors.discountLimit"},
        {"amount below 0", {{"discountKind", "amount"}, {"maxDiscountValue", -1}}, "errors.discountLimit"},
        {"negative credit limit", {{"creditLimitPaisa", -1}}, "errors.discountLimit"},
        {"discount beats name",
         {{"discountKind", "amount"}, {"maxDiscountValue", -5}, {"name", " "}},
         "errors.discountLimit"},
        {"blank name", {{"name", "   "}}, "errors.nameRequired"},
        {"name of 121", {{"name", long121}}, "errors.nameRequired"},
        {"company of 121", {{"companyName", long121}}, "errors.tooLong"},
        {"phone of 41", {{"phone", std::string(41, '1')}}, "errors.tooLong"},
        {"phone2 of 41", {{"phone2", std::string(41, '1')}}, "errors.tooLong"},
        {"address of 301", {{"address", std::string(301, 'a')}}, "errors.tooLong"},
        {"area of 81", {{"area", std::string(81, 'a')}}, "errors.tooLong"},
        {"city of 61", {{"city", std::string(61, 'a')}}, "errors.tooLong"},
        {"cnic of 21 with 13 digits", {{"cnic", "3520212345671--------"}}, "errors.tooLong"},
        {"ntn of 31", {{"ntn", std::string(31, '1')}}, "errors.tooLong"},
        {"gst of 31", {{"gstNumber", std::string(31, '1')}}, "errors.tooLong"},
        {"notes of 1001", {{"notes", std::string(1001, 'n')}}, "errors.tooLong"},
        {"inactive sales person", {{"salesPersonId", 999}}, "errors.salesPerson"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.changes), c.key) << c.name;
    // The fixture starts without customers, so a count of 0 shows that no refused save left a row,
    // nor an audit entry.
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity = 'customer'"), 0);
}

TEST_F(CustomerRecords, edge_values_that_pass) {
    // Each value sits on the accepted side of a limit. The dot of an email may stand before the @,
    // as in first.last@shop, and the cnic text is exactly 20 characters long.
    const Json passing[] = {
        {{"email", "first.last@shop"}},
        {{"email", "a.b@c"}},
        {{"discountKind", "percent"}, {"maxDiscountValue", 10000}},
        {{"discountKind", "amount"}, {"maxDiscountValue", 0}},
        {{"creditLimitPaisa", 0}},
        {{"name", std::string(120, 'x')}},
        {{"cnic", "35202-1234567-1 abcd"}},
    };
    for (const auto& changes : passing) EXPECT_GT(add_customer("Ali", changes), 0) << changes.dump();
}

TEST_F(CustomerRecords, the_answer_and_the_audit_show_the_stored_forms) {
    // One save covers all the rewriting: the name is trimmed, the leading 92 of a mobile number
    // becomes 0, a double space shrinks to one, 13 cnic digits get their dashes, and a discount of
    // kind none drops its value of 500 to 0.
    auto saved = ok("save_customer", {{"id", nullptr},
                                      {"input", customer("  Ali Raza  ", {{"phone", "92 300 1234567"},
                                                                          {"phone2", "042  3571 2345"},
                                                                          {"cnic", "3520212345671"},
                                                                          {"discountKind", "none"},
                                                                          {"maxDiscountValue", 500}})}});
    const auto& data = saved["data"];
    EXPECT_EQ(data["name"], "Ali Raza");
    EXPECT_EQ(data["phone"], "03001234567");
    EXPECT_EQ(data["phone2"], "042 3571 2345");
    EXPECT_EQ(data["cnic"], "35202-1234567-1");
    EXPECT_EQ(data["maxDiscountValue"], 0);
    EXPECT_EQ(saved["balancePaisa"], 0);
    EXPECT_TRUE(saved["firstVisitDate"].is_null());
    EXPECT_TRUE(saved["lastVisitDate"].is_null());
    EXPECT_EQ(saved["vehicles"], Json::array());
    EXPECT_EQ(saved["createdAt"], kStartInstant);
    std::int64_t id = saved["id"];
    EXPECT_EQ(text("SELECT phone_key FROM customers WHERE id = ?1", id), "03001234567");
    EXPECT_EQ(text("SELECT after_json FROM audit_log WHERE entity = 'customer' AND action = 'create'"),
              to_sorted_text(data));
    // A create has no earlier state, so before_json is NULL. The check above has already shown
    // that the entry exists, so nullopt cannot mean a missing row here.
    EXPECT_EQ(text("SELECT before_json FROM audit_log WHERE entity = 'customer' AND action = 'create'"), std::nullopt);
}

TEST_F(CustomerRecords, outside_pakistan_phones_and_cnic_stay_as_typed) {
    // With another country the mobile number is not rebuilt and the cnic gets no dashes, but
    // double spaces still shrink to one. The search key is made of the bare digits all the same.
    set_country("GB");
    auto id = add_customer("Jane", {{"phone", "0300  1234567"}, {"cnic", "3520212345671"}});
    auto data = ok("get_customer", {{"id", id}})["data"];
    EXPECT_EQ(data["phone"], "0300 1234567");
    EXPECT_EQ(data["cnic"], "3520212345671");
    EXPECT_EQ(text("SELECT phone_key FROM customers WHERE id = ?1", id), "03001234567");
}

TEST_F(CustomerRecords, an_update_records_before_and_after) {
    auto id = add_customer("Ali", {{"city", "Lahore"}});
    // The clock moves between the two saves so that createdAt, which must stay, and updated_at,
    // which must follow, can be told apart.
    set_clock("2026-10-09T08:20:00.000Z");
    auto saved = ok("save_customer", {{"id", id}, {"input", customer("Ali Khan", {{"city", "Multan"}})}});
    EXPECT_EQ(saved["data"]["name"], "Ali Khan");
    EXPECT_EQ(saved["createdAt"], kStartInstant);
    // The entry is picked by its action alone, so this test must make only one update.
    auto before = parse_json_strict(*text("SELECT before_json FROM audit_log WHERE action = 'update'")).value;
    auto after = parse_json_strict(*text("SELECT after_json FROM audit_log WHERE action = 'update'")).value;
    EXPECT_EQ((*before)["city"], "Lahore");
    EXPECT_EQ((*after)["city"], "Multan");
    EXPECT_EQ(text("SELECT updated_at FROM customers WHERE id = ?1", id), "2026-10-09T08:20:00.000Z");
}

TEST_F(CustomerRecords, the_credit_limit_changes_only_while_credit_is_on) {
    set_module("credit", false);
    auto fresh = ok("save_customer", {{"id", nullptr}, {"input", customer("Ali", {{"creditLimitPaisa", 500000}})}});
    EXPECT_TRUE(fresh["data"]["creditLimitPaisa"].is_null());
    std::int64_t id = fresh["id"];
    // Planted directly, because the command has just shown that it stores no limit while the
    // module is off.
    insert("UPDATE customers SET credit_limit_paisa = 100000 WHERE id = ?1", id);
    // Neither a null nor a new amount touches the stored 100000, and the save still succeeds.
    // Without this, editing a customer while credit is off would wipe the limit.
    for (Json sent : {Json(nullptr), Json(5)}) {
        auto kept = ok("save_customer", {{"id", id}, {"input", customer("Ali", {{"creditLimitPaisa", sent}})}});
        EXPECT_EQ(kept["data"]["creditLimitPaisa"], 100000);
    }
    // With the module on, the same null clears the limit and an amount replaces it.
    set_module("credit", true);
    auto cleared = ok("save_customer", {{"id", id}, {"input", customer("Ali", {{"creditLimitPaisa", nullptr}})}});
    EXPECT_TRUE(cleared["data"]["creditLimitPaisa"].is_null());
    auto set = ok("save_customer", {{"id", id}, {"input", customer("Ali", {{"creditLimitPaisa", 2500}})}});
    EXPECT_EQ(set["data"]["creditLimitPaisa"], 2500);
}

TEST_F(CustomerRecords, the_sales_person_must_be_live_and_active_in_any_role) {
    auto active = add_staff("Bilal");
    auto inactive = add_staff("Kamran", false);
    auto deleted = add_staff("Zahid");
    // This staff row keeps is_active set, so its refusal below can come only from deleted_at.
    insert("UPDATE staff SET deleted_at = ?2 WHERE id = ?1", deleted, now_text());
    // add_staff writes the role sales_person; changing it shows that the role plays no part in the
    // check.
    insert("UPDATE staff SET role = 'washer' WHERE id = ?1", active);
    EXPECT_GT(add_customer("Ali", {{"salesPersonId", active}}), 0);
    EXPECT_EQ(refusal({{"salesPersonId", inactive}}), "errors.salesPerson");
    EXPECT_EQ(refusal({{"salesPersonId", deleted}}), "errors.salesPerson");
}

TEST_F(CustomerRecords, input_checks_come_before_the_missing_customer) {
    // No customer has the id 4242, yet the bad email is reported first. Only valid input gets as
    // far as the lookup and its not_found.
    EXPECT_EQ(refusal({{"email", "bad"}}, 4242), "errors.emailFormat");
    EXPECT_EQ(error_code("save_customer", {{"id", 4242}, {"input", customer("Ali")}}), "not_found");
}

TEST_F(CustomerRecords, malformed_input_is_refused_before_the_command_runs) {
    auto without_notes = customer("Ali");
    without_notes.erase("notes");
    // A missing required key or an unknown kind ends as Outcome::refused, so these cases look at
    // the outcome instead of an error key. Kinds are case-sensitive: Walkin is refused, walkin is
    // saved below.
    EXPECT_EQ(run("save_customer", {{"id", nullptr}, {"input", without_notes}}).outcome, commands::Outcome::refused);
    EXPECT_EQ(run("save_customer", {{"id", nullptr}, {"input", customer("Ali", {{"kind", "Walkin"}})}}).outcome,
              commands::Outcome::refused);
    auto without_optionals = customer("Ali");
    without_optionals.erase("salesPersonId");
    without_optionals.erase("creditLimitPaisa");
    // The id is left out as well and counts as null, so this creates a customer.
    auto saved = ok("save_customer", {{"input", without_optionals}});
    EXPECT_TRUE(saved["data"]["salesPersonId"].is_null());
    EXPECT_EQ(ok("save_customer", {{"id", nullptr}, {"input", customer("Ali", {{"kind", "walkin"}})}})["data"]["kind"],
              "walkin");
}

TEST_F(CustomerRecords, a_cashier_saves_but_cannot_delete) {
    sign_in_as(Role::cashier);
    auto id = add_customer("Ali");
    // The reason is long enough and the balance is 0, so only the role can cause this refusal.
    EXPECT_EQ(error_key("delete_customer", {{"id", id}, {"reason", "duplicate entry"}}), "errors.forbidden");
}

TEST_F(CustomerRecords, deleting_refuses_any_balance_and_hides_the_customer) {
    auto id = add_customer("Ali");
    set_module("vehicles", true);
    add_vehicle(id, "LEA-1234");
    // The reason is checked at both ends: 2 characters are too few and 201 too many.
    EXPECT_EQ(error_key("delete_customer", {{"id", id}, {"reason", "ok"}}), "errors.reasonRequired");
    EXPECT_EQ(error_key("delete_customer", {{"id", id}, {"reason", std::string(201, 'r')}}), "errors.reasonRequired");
    // One paisa in either direction blocks the deletion. No money rows stand behind these amounts,
    // so the guard must be reading the stored balance column.
    for (std::int64_t balance : {-1, 1}) {
        set_balance(id, balance);
        EXPECT_EQ(error_key("delete_customer", {{"id", id}, {"reason", "duplicate"}}), "errors.customerHasBalance");
    }
    set_balance(id, 0);
    EXPECT_TRUE(ok("delete_customer", {{"id", id}, {"reason", "  duplicate  "}}).is_null());
    // The row is still there to be read: deletion marks it and keeps the trimmed reason. To the
    // commands below it no longer exists, not even for a second deletion.
    EXPECT_EQ(text("SELECT delete_reason FROM customers WHERE id = ?1", id), "duplicate");
    EXPECT_EQ(error_code("get_customer", {{"id", id}}), "not_found");
    EXPECT_EQ(error_code("delete_customer", {{"id", id}, {"reason", "again"}}), "not_found");
    EXPECT_EQ(error_code("save_customer", {{"id", id}, {"input", customer("Ali")}}), "not_found");
    // Deleting the customer does not delete the vehicle.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vehicles WHERE deleted_at IS NULL"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity = 'customer' AND action = 'delete' "
                    "AND reason = 'duplicate' AND after_json IS NULL"),
              1);
}

}  // namespace
}  // namespace tdm::testing
