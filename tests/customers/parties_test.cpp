// Suppliers and staff: saving with their checks and stored forms, the supplier list's filter,
// deleting a supplier only when nothing is owed, and the staff list's order.
#include <gtest/gtest.h>

#include <vector>

#include "customers/customer_shop.h"

namespace tdm::testing {
namespace {

// Fixture for the supplier commands. Each test saves through save_supplier and reads back through
// list_suppliers, going to the tables directly only for what the replies do not show or the
// commands cannot set, such as a balance or a permission flag.
class Suppliers : public CustomerShop {
protected:
    // Builds a complete record with every field present, then lets the given changes replace
    // fields by key. A test therefore names just the field it is about, and the rest stay valid.
    static Json supplier(const std::string& name, const Json& changes = Json::object()) {
        Json data{{"companyName", name}, {"contactPerson", ""}, {"phone", ""}, {"phone2", ""}, {"email", ""},
                  {"address", ""},       {"city", ""},          {"ntn", ""},   {"notes", ""},  {"isActive", true}};
        for (const auto& [key, value] : changes.items()) data[key] = value;
        return data;
    }
    // A null id asks for a new supplier. The reply holds the saved supplier, from which the new id
    // is taken.
    std::int64_t add_supplier(const std::string& name, const Json& changes = Json::object()) {
        return ok("save_supplier", {{"id", nullptr}, {"input", supplier(name, changes)}})["id"];
    }
    // Keeps the order of the reply, so comparing with a list of names checks the sorting as well
    // as the filter.
    std::vector<std::string> listed(const std::string& q, bool include_inactive = false) {
        std::vector<std::string> out;
        for (const auto& s : ok("list_suppliers", {{"q", q}, {"includeInactive", include_inactive}})) {
            out.push_back(s["data"]["companyName"]);
        }
        return out;
    }
};

using Names = std::vector<std::string>;

// Each limit is tested one character past its end. The case with both a long name and long notes
// shows that the first bad field decides the error. A name that is too long gives the same key as
// a blank one, unlike the other fields.
TEST_F(Suppliers, input_checks_come_in_field_order) {
    // Legend: case | changes | expected key
    const std::tuple<const char*, Json, const char*> cases[] = {
        {"blank name", {{"companyName", "  "}}, "errors.nameRequired"},
        {"name of 121", {{"companyName", std::string(121, 'n')}}, "errors.nameRequired"},
        {"name beats notes",
         {{"companyName", std::string(121, 'n')}, {"notes", std::string(1001, 'x')}},
         "errors.nameRequired"},
        {"contact of 81", {{"contactPerson", std::string(81, 'c')}}, "errors.tooLong"},
        {"phone of 41", {{"phone", std::string(41, '1')}}, "errors.tooLong"},
        {"phone2 of 41", {{"phone2", std::string(41, '1')}}, "errors.tooLong"},
        {"email of 121", {{"email", std::string(121, 'e')}}, "errors.tooLong"},
        {"address of 301", {{"address", std::string(301, 'a')}}, "errors.tooLong"},
        {"city of 61", {{"city", std::string(61, 'c')}}, "errors.tooLong"},
        {"ntn of 31", {{"ntn", std::string(31, '1')}}, "errors.tooLong"},
        {"notes of 1001", {{"notes", std::string(1001, 'x')}}, "errors.tooLong"},
    };
    for (const auto& [name, changes, key] : cases) {
        // Every save here is refused, so the name Shell is never taken and can be used again for
        // the next case.
        EXPECT_EQ(error_key("save_supplier", {{"id", nullptr}, {"input", supplier("Shell", changes)}}), key) << name;
    }
    std::string urdu;
    for (int i = 0; i < 80; ++i) urdu += "\u0627";
    // Name and contact sit exactly on their limits of 120 and 80. The contact is 160 bytes long,
    // so characters must be what is counted. The form of the email is not checked.
    EXPECT_GT(add_supplier(std::string(120, 'n'), {{"contactPerson", urdu}, {"email", "not an email"}}), 0);
}

TEST_F(Suppliers, names_are_unique_among_live_suppliers_ignoring_ascii_case) {
    // The name is stored without its outer spaces, and an inactive supplier still holds on to its
    // name.
    auto shell = add_supplier("  Shell Pakistan  ", {{"isActive", false}});
    EXPECT_EQ(ok("list_suppliers", {{"q", ""}, {"includeInactive", true}})[0]["data"]["companyName"], "Shell Pakistan");
    EXPECT_EQ(error_key("save_supplier", {{"id", nullptr}, {"input", supplier("SHELL pakistan")}}),
              "errors.supplierTaken");
    // Its own name in another case is fine.
    EXPECT_EQ(ok("save_supplier", {{"id", shell}, {"input", supplier("SHELL PAKISTAN")}})["data"]["companyName"],
              "SHELL PAKISTAN");
    // Non-ASCII letters compare exactly.
    add_supplier("\u00C9lan Oils");
    // Only ASCII letters are folded, so the capital and the small accented letter make two
    // different names and both can be saved.
    EXPECT_GT(add_supplier("\u00E9lan Oils"), 0);
    // The name test comes before the missing supplier.
    EXPECT_EQ(error_key("save_supplier", {{"id", 999}, {"input", supplier("shell pakistan")}}), "errors.supplierTaken");
    EXPECT_EQ(error_code("save_supplier", {{"id", 999}, {"input", supplier("Total")}}), "not_found");
    // Deleting frees the name, which the next line takes again.
    ok("delete_supplier", {{"id", shell}, {"reason", "closed down"}});
    EXPECT_GT(add_supplier("Shell Pakistan"), 0);
}

TEST_F(Suppliers, phones_are_stored_normalised_and_only_the_first_is_keyed) {
    // Both phones go through the same clean-up: the first loses its +92 and gains a 0, the second
    // loses its spaces.
    auto id = add_supplier("Shell", {{"phone", " +92 300 1234567 "}, {"phone2", "0300  7654321"}});
    auto s = ok("list_suppliers", {{"q", ""}, {"includeInactive", false}})[0];
    EXPECT_EQ(s["data"]["phone"], "03001234567");
    EXPECT_EQ(s["data"]["phone2"], "03007654321");
    EXPECT_EQ(text("SELECT phone_key FROM suppliers WHERE id = ?1", id), "03001234567");
    EXPECT_EQ(listed("7654321"), Names{});  // the second phone is never searched
    // The stored phone has no hyphen, so this match shows that the digits of the search text,
    // 03001234, are looked up in the key 03001234567.
    EXPECT_EQ(listed("0300-1234"), (Names{"Shell"}));
}

TEST_F(Suppliers, the_list_filters_text_columns_and_phones_with_four_digits) {
    add_supplier("Alpha 1234 Traders");
    // The key of this phone is 0421234999, which contains 1234. That is why the four-digit search
    // finds it, while 123 does not, although the typed phone contains it too.
    add_supplier("beta", {{"contactPerson", "Imran"}, {"phone", "042 1234 999"}});
    add_supplier("Gamma", {{"city", "Lahore"}});
    // The name holds both LIKE wildcards, so the searches for % and _ can show that they are
    // matched as plain characters; as wildcards they would list every supplier.
    add_supplier("delta 50%_off");
    add_supplier("Epsilon", {{"isActive", false}});
    // Legend: q | companies listed, by name with ASCII case ignored
    const std::pair<const char*, Names> cases[] = {
        {"", {"Alpha 1234 Traders", "beta", "delta 50%_off", "Gamma"}},
        {"  ", {"Alpha 1234 Traders", "beta", "delta 50%_off", "Gamma"}},
        {"1234", {"Alpha 1234 Traders", "beta"}},  // name contains it, or phone key does
        {"123", {"Alpha 1234 Traders"}},           // three digits: text columns only
        {"imran", {"beta"}},
        {"LAHORE", {"Gamma"}},
        {"%", {"delta 50%_off"}},
        {"_", {"delta 50%_off"}},
        {"0%_", {"delta 50%_off"}},
        {"psilon", {}},
    };
    // The order ignores ASCII case, which puts beta and delta before Gamma; a plain byte
    // comparison would put Gamma ahead of them.
    for (const auto& [q, expected] : cases) EXPECT_EQ(listed(q), expected) << q;
    EXPECT_EQ(listed("psilon", true), (Names{"Epsilon"}));
    // All five are listed once inactive ones are included.
    EXPECT_EQ(listed("", true).size(), 5u);
}

TEST_F(Suppliers, the_product_count_counts_live_products) {
    auto id = add_supplier("Shell");
    // Adds one product of the supplier directly to the table, with deleted_at set or NULL. The
    // first branch is spelled out as an optional so that both branches have one type.
    auto product = [&](bool deleted, bool active) {
        insert("INSERT INTO products (uuid, name, preferred_supplier_id, is_active, deleted_at, created_at, "
               "updated_at) "
               "VALUES (?1, 'Oil', ?2, ?3, ?4, ?5, ?5)",
               uuid(), id, active, deleted ? std::optional<std::string>(now_text()) : std::nullopt, now_text());
    };
    // A supplier without products must still be listed, with a count of 0.
    EXPECT_EQ(ok("list_suppliers", {{"q", ""}, {"includeInactive", false}})[0]["products"], 0);
    product(false, true);
    product(false, false);
    product(true, true);
    auto s = ok("list_suppliers", {{"q", ""}, {"includeInactive", false}})[0];
    // Three products were added and one is deleted. The inactive one still counts, which gives 2.
    EXPECT_EQ(s["products"], 2);
    EXPECT_EQ(s["balancePaisa"], 0);
}

TEST_F(Suppliers, deleting_needs_a_settled_balance_and_a_reason) {
    auto id = add_supplier("Shell");
    // Both the id and the reason are bad, and the reason is reported first.
    EXPECT_EQ(error_key("delete_supplier", {{"id", 999}, {"reason", "ab"}}), "errors.reasonRequired");
    EXPECT_EQ(error_key("delete_supplier", {{"id", id}, {"reason", std::string(201, 'r')}}), "errors.reasonRequired");
    // A balance in either direction blocks deleting, whichever side owes the money.
    for (std::int64_t balance : {-500, 500}) {
        insert("UPDATE suppliers SET balance_paisa = ?2 WHERE id = ?1", id, balance);
        EXPECT_EQ(error_key("delete_supplier", {{"id", id}, {"reason", "abc"}}), "errors.supplierHasBalance");
    }
    insert("UPDATE suppliers SET balance_paisa = 0 WHERE id = ?1", id);
    // A reason of exactly 200 characters is accepted, one fewer than the refused one above.
    EXPECT_TRUE(ok("delete_supplier", {{"id", id}, {"reason", std::string(200, 'r')}}).is_null());
    EXPECT_EQ(error_code("delete_supplier", {{"id", id}, {"reason", "again"}}), "not_found");
    // A deleted supplier is not the same as an inactive one: asking for inactive suppliers does
    // not bring it back.
    EXPECT_EQ(listed("", true), Names{});
    // The refused attempts above must leave no entry, so there is exactly one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity = 'supplier' AND action = 'delete'"), 1);
}

TEST_F(Suppliers, permission_flags_guard_saving_and_deleting) {
    auto id = add_supplier("Shell");
    auto clerk = sign_in_as(Role::manager);
    EXPECT_EQ(error_key("save_supplier", {{"id", nullptr}, {"input", supplier("Total")}}), "errors.forbidden");
    // The flag takes effect at once, without a new sign-in. This is an UPDATE, so it relies on the
    // clerk already having a permissions row.
    insert("UPDATE user_permissions SET can_add_inventory = 1 WHERE user_id = ?1", clerk);
    EXPECT_GT(add_supplier("Total"), 0);
    // The two flags are separate: being allowed to add does not allow deleting.
    EXPECT_EQ(error_key("delete_supplier", {{"id", id}, {"reason", "closed"}}), "errors.forbidden");
    insert("UPDATE user_permissions SET can_delete_supplier = 1 WHERE user_id = ?1", clerk);
    EXPECT_TRUE(ok("delete_supplier", {{"id", id}, {"reason", "closed"}}).is_null());
}

// Fixture for the staff commands. Saving replies with the whole staff list instead of the saved
// member, so the tests look for their member by its place in the sort order.
class Staff : public CustomerShop {
protected:
    // Like the supplier record, this is complete and valid by default. The missing user and
    // joining date are null, not empty texts, because an empty date is refused.
    static Json member(const std::string& name, const Json& changes = Json::object()) {
        Json data{{"name", name},      {"role", "service_man"},  {"phone", ""},     {"cnic", ""},
                  {"userId", nullptr}, {"joiningDate", nullptr}, {"isActive", true}};
        for (const auto& [key, value] : changes.items()) data[key] = value;
        return data;
    }
    // Without an id a new member is added; with one, that member is updated. The result is the
    // full list, inactive members included.
    Json save(const std::string& name, const Json& changes = Json::object(), Json id = nullptr) {
        return ok("save_staff", {{"id", id}, {"input", member(name, changes)}});
    }
    // The name is Bilal unless the changes replace it, so each refusal comes from the field under
    // test.
    std::string refusal(const Json& changes, Json id = nullptr) {
        return error_key("save_staff", {{"id", id}, {"input", member("Bilal", changes)}});
    }
};

// The date is checked before the name, as the case with both wrong shows. It must be a real
// calendar day written as year, month and day with nothing after it: 30 February is refused
// although its shape is right.
TEST_F(Staff, checks_come_in_their_fixed_order) {
    // Legend: case | changes | expected key
    const std::tuple<const char*, Json, const char*> cases[] = {
        {"30th of February", {{"joiningDate", "2026-02-30"}}, "errors.dateFormat"},
        {"empty date", {{"joiningDate", ""}}, "errors.dateFormat"},
        {"date with a tail", {{"joiningDate", "2026-02-03x"}}, "errors.dateFormat"},
        {"date beats name", {{"joiningDate", "03/02/2026"}, {"name", ""}}, "errors.dateFormat"},
        {"blank name", {{"name", "  "}}, "errors.nameRequired"},
        {"name of 81", {{"name", std::string(81, 'n')}}, "errors.nameRequired"},
        {"phone of 41", {{"phone", std::string(41, '1')}}, "errors.tooLong"},
        {"cnic of 21", {{"cnic", std::string(21, '1')}}, "errors.tooLong"},
        {"unknown user", {{"userId", 9999}}, "errors.staffUser"},
    };
    for (const auto& [name, changes, key] : cases) EXPECT_EQ(refusal(changes), key) << name;
    // The input is valid here, so only the unknown id is left to fail.
    EXPECT_EQ(error_code("save_staff", {{"id", 77}, {"input", member("Bilal")}}), "not_found");
    // None of the attempts above may leave a row or an audit entry behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM staff"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity = 'staff'"), 0);
    // An unknown role is checked by its outcome and not by an error key, so run is used in place
    // of the refusal helper.
    EXPECT_EQ(run("save_staff", {{"id", nullptr}, {"input", member("Bilal", {{"role", "driver"}})}}).outcome,
              commands::Outcome::refused);
}

TEST_F(Staff, stored_forms_follow_the_shop_country) {
    std::string urdu;
    for (int i = 0; i < 80; ++i) urdu += "\u0628";
    // With its outer spaces the name has 82 characters, but 80 after trimming, which is just
    // within the limit.
    auto list = save(" " + urdu + " ",
                     {{"phone", " 0300-1234567 "}, {"cnic", " 3520212345671 "}, {"joiningDate", "2024-01-05"}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["data"]["name"], urdu);
    EXPECT_EQ(list[0]["data"]["phone"], "03001234567");
    EXPECT_EQ(list[0]["data"]["cnic"], "35202-1234567-1");
    EXPECT_EQ(list[0]["data"]["joiningDate"], "2024-01-05");
    EXPECT_TRUE(list[0]["userName"].is_null());
    // There is one member so far, so the query needs no WHERE.
    EXPECT_EQ(text("SELECT phone_key FROM staff"), "03001234567");

    set_country("AE");
    auto abroad = save("Omar", {{"phone", "0300  1234567"}, {"cnic", "3520212345671"}});
    // Omar sorts ahead of the Urdu name, whose first byte lies above the ASCII letters, so the new
    // member is at index 0.
    ASSERT_EQ(abroad[0]["data"]["name"], "Omar");
    // Abroad the number is not rewritten; only the double space shrinks to one.
    EXPECT_EQ(abroad[0]["data"]["phone"], "0300 1234567");
    EXPECT_EQ(abroad[0]["data"]["cnic"], "3520212345671");
}

TEST_F(Staff, users_may_be_linked_freely_and_show_their_name) {
    auto inactive_user = sign_in_as(Role::cashier, "sleepy");
    insert("UPDATE users SET is_active = 0 WHERE id = ?1", inactive_user);
    // An admin has to be signed in again before saving, since the cashier signed in above may not
    // save staff.
    sign_in_as(Role::admin, "boss");
    save("Bilal", {{"userId", inactive_user}});
    // The same user is linked a second time, and that user is inactive; neither stops the save.
    auto both = save("Kamran", {{"userId", inactive_user}});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]["userName"], "sleepy");
    EXPECT_EQ(both[1]["userName"], "sleepy");
}

// Active members come first, sorted by name without regard to ASCII case. Bilal would be second by
// name alone but is inactive and goes to the end.
TEST_F(Staff, the_list_puts_active_members_first_by_name) {
    save("zara");
    save("Bilal", {{"isActive", false}});
    save("adeel");
    auto all = save("Yasir");
    std::vector<std::string> names;
    for (const auto& m : all) names.push_back(m["data"]["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"adeel", "Yasir", "zara", "Bilal"}));
    EXPECT_EQ(ok("list_staff", {{"includeInactive", false}}).size(), 3u);
    EXPECT_EQ(ok("list_staff", {{"includeInactive", true}}).size(), 4u);
}

TEST_F(Staff, an_update_keeps_the_row_and_audits_before_and_after) {
    auto id = save("Bilal", {{"role", "mechanic"}})[0]["id"];
    auto list = save("Bilal Khan", {{"role", "washer"}, {"isActive", false}}, id);
    // Still one member, so the save changed the existing row and did not add another.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], id);
    EXPECT_EQ(list[0]["data"]["role"], "washer");
    auto before = parse_json_strict(*text("SELECT before_json FROM audit_log WHERE entity = 'staff' "
                                          "AND action = 'update'"))
                      .value;
    // The entry holds the values from before the update: the role is still mechanic, and the
    // missing user is kept as null.
    EXPECT_EQ((*before)["role"], "mechanic");
    EXPECT_TRUE((*before)["userId"].is_null());
}

TEST_F(Staff, only_an_admin_saves_staff) {
    sign_in_as(Role::manager);
    EXPECT_EQ(refusal({}), "errors.forbidden");
    // A manager may still read the list. It is empty because the refused save stored nothing.
    EXPECT_EQ(ok("list_staff", {{"includeInactive", true}}), Json::array());
}

}  // namespace
}  // namespace tdm::testing
