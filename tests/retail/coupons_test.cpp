// Coupons: the code and its key, the rules of a coupon, uniqueness among live coupons, the list
// and deletion.
#include <gtest/gtest.h>

#include "db/repo/invoice/coupons.h"
#include "retail/retail_shop.h"

namespace tdm::testing {
namespace {

// Drives the coupon commands from end to end and checks their replies, the listed codes and the
// rows left in the database. A case starts from the valid coupon made by coupon(), changes single
// members through with(), and sends it by save() when it must succeed or by refusal() when an
// error key is expected. SetUp leaves the module on and an admin signed in, and the guard case
// changes both. Redemptions, and the deletion of categories and customers, are written by plain
// SQL, so these cases depend on the table columns too.
class Coupons : public RetailShop {
protected:
    void SetUp() override {
        RetailShop::SetUp();
        // Both the module and the role are needed: with the module off a save answers module_off,
        // and a manager gets forbidden.
        set_module("coupons", true);
        admin = sign_in_as(Role::admin);
    }

    // Valid as it stands for a good code: 1000 lies within the percent limit of 10000, and the
    // null members set no limit, day or customer. The code is passed on unchecked, so cases can
    // hand in bad ones.
    static Json coupon(const std::string& code) {
        return {{"code", code},
                {"customerId", nullptr},
                {"discountKind", "percent"},
                {"discountValue", 1000},
                {"maxDiscountPaisa", nullptr},
                {"minBillPaisa", 0},
                {"startsOn", nullptr},
                {"expiresOn", nullptr},
                {"usageLimitTotal", nullptr},
                {"usageLimitPerCustomer", nullptr},
                {"categoryIds", Json::array()},
                {"isActive", true}};
    }
    // Takes the data by value, so calls can be nested to change several members, and the caller's
    // object stays as it was.
    static Json with(Json data, const std::string& key, Json value) {
        data[key] = std::move(value);
        return data;
    }
    // A null id creates a coupon, while the id from an earlier reply edits that one.
    Json save(const Json& data, Json id = nullptr) { return ok("save_coupon", {{"id", id}, {"data", data}}); }
    std::string refusal(const Json& data, Json id = nullptr) {
        return error_key("save_coupon", {{"id", id}, {"data", data}});
    }
    // Each use gets its own new invoice without a customer. The reversed flag only decides whether
    // reversed_at is filled or NULL.
    void redeem(std::int64_t coupon_id, std::int64_t discount_paisa, bool reversed = false) {
        auto invoice = add_invoice({.customer = std::nullopt});
        insert("INSERT INTO coupon_redemptions (coupon_id, invoice_id, discount_paisa, created_at, reversed_at) "
               "VALUES (?1, ?2, ?3, ?4, ?5)",
               coupon_id, invoice, discount_paisa, std::string(kStartInstant),
               reversed ? std::optional<std::string>(kStartInstant) : std::nullopt);
    }
    // Keeps the order of the reply, so comparing the result checks sorting as well as filtering.
    std::vector<std::string> listed(const std::string& q, bool include_inactive) {
        std::vector<std::string> codes;
        for (const auto& view : ok("list_coupons", {{"q", q}, {"includeInactive", include_inactive}})) {
            codes.push_back(view["data"]["code"]);
        }
        return codes;
    }

    // Id of the admin signed in by SetUp, later compared with deleted_by.
    std::int64_t admin = 0;
};

// Calls the key function directly and needs no fixture. Some literals are split after a hex escape
// because a following letter such as e, b or d is itself a hex digit and would be read as part of
// the escape.
TEST(CouponKey, white_space_removed_and_full_upper_casing) {
    // Legend: code as typed, key.
    std::pair<std::string, std::string> cases[] = {
        {" ab 12 ", "AB12"},
        {"stra\xC3\x9F"
         "e",
         "STRASSE"},  // sharp s becomes two letters
        {"a\xC2\xA0"
         "b\tc\xE2\x80\x83"
         "d",
         "ABCD"},                                                  // no-break space, tab, em space
        {"\xD8\xB9\xDB\x8C\xD8\xAF", "\xD8\xB9\xDB\x8C\xD8\xAF"},  // Arabic script has no case
        {"\xC3\xA9t\xC3\xA9-1", "\xC3\x89T\xC3\x89-1"},
    };
    for (const auto& [code, key] : cases) EXPECT_EQ(repo::coupon_code_key(code), key) << code;
}

// Outer spaces are trimmed before the check, but a space inside refuses the code, although the key
// function alone would drop it.
TEST_F(Coupons, a_code_is_two_to_thirty_letters_digits_dashes_or_underscores) {
    // Legend: code as typed, accepted.
    std::pair<std::string, bool> cases[] = {
        {"  AB-12  ", true},
        {"A", false},
        {std::string(30, 'x'), true},
        {std::string(31, 'y'), false},
        {"AB 12", false},
        {"AB.12", false},
        {"AB/12", false},
        {"50%", false},
        {"\xD8\xB9\xDB\x8C\xD8\xAF\xDB\xB2", true},  // Arabic letters and an extended Arabic digit
        {"CAF\xC3\x89_\xC2\xBD", true},              // accented letter and the vulgar fraction (No)
    };
    // Accepted codes stay stored while the loop runs, so each accepted row needs a key of its own
    // or it would be refused as taken.
    for (const auto& [code, accepted] : cases) {
        auto reply = run("save_coupon", {{"id", nullptr}, {"data", coupon(code)}});
        EXPECT_EQ(reply.outcome == commands::Outcome::ok, accepted) << code << reply.body.dump();
        if (!accepted) {
            EXPECT_EQ(reply.body.value("messageKey", ""), "errors.couponCode") << code;
        }
    }
    // Finds the row by its key and shows that the typed outer spaces were not stored.
    EXPECT_EQ(*text("SELECT code FROM coupons WHERE code_key = 'AB-12'"), "AB-12");
    // The code is checked first: a bad code with a bad kind answers for the code.
    EXPECT_EQ(refusal(with(coupon("A"), "discountKind", "gift")), "errors.couponCode");
}

// The upper limit depends on the kind: 10001 is refused as a percent, while an amount may go up to
// 100000000. A limit of 0 is refused rather than read as unlimited, which is what null stands for,
// but a minimum bill of 0 is fine.
TEST_F(Coupons, rules_of_the_discount_limits_and_minimum_bill) {
    // Legend: member, value, accepted (on a percent coupon unless the kind is set).
    struct Case {
        Json data;
        bool accepted;
    } cases[] = {
        {with(coupon("P1"), "discountValue", 10000), true},
        {with(coupon("P2"), "discountValue", 10001), false},
        {with(coupon("P3"), "discountValue", 0), false},
        {with(with(coupon("A1"), "discountKind", "amount"), "discountValue", 100000000), true},
        {with(with(coupon("A2"), "discountKind", "amount"), "discountValue", 100000001), false},
        {with(with(coupon("A3"), "discountKind", "amount"), "discountValue", 0), false},
        {with(coupon("K1"), "discountKind", "Percent"), false},
        {with(coupon("M1"), "maxDiscountPaisa", 0), false},
        {with(coupon("M2"), "maxDiscountPaisa", 1), true},
        {with(coupon("U1"), "usageLimitTotal", 0), false},
        {with(coupon("U2"), "usageLimitPerCustomer", 0), false},
        {with(coupon("U3"), "usageLimitPerCustomer", 1), true},
        {with(coupon("B1"), "minBillPaisa", 0), true},
        {with(coupon("B2"), "minBillPaisa", -1), false},
    };
    for (const auto& c : cases) {
        auto reply = run("save_coupon", {{"id", nullptr}, {"data", c.data}});
        EXPECT_EQ(reply.outcome == commands::Outcome::ok, c.accepted) << c.data.dump() << reply.body.dump();
        if (!c.accepted) {
            EXPECT_EQ(reply.body.value("messageKey", ""), "errors.couponRule") << c.data.dump();
        }
    }
}

// Days are read as year, month and day numbers, then written with padding: \" 2026 - 3 - 5 \"
// becomes 2026-03-05, and the year 28 becomes 0028, with no century added. Null means no day, but
// an empty string is refused. Start and end may be the same day.
TEST_F(Coupons, days_are_real_dates_stored_in_normal_form) {
    // Legend: startsOn, expiresOn, accepted, stored startsOn, stored expiresOn.
    struct Case {
        Json starts;
        Json expires;
        bool accepted;
        Json stored_starts;
        Json stored_expires;
    } cases[] = {
        {"2026-03-31", "2026-03-31", true, "2026-03-31", "2026-03-31"},
        {"2026-04-01", "2026-03-31", false, nullptr, nullptr},
        {"2026-02-30", nullptr, false, nullptr, nullptr},
        {"", nullptr, false, nullptr, nullptr},
        {nullptr, "", false, nullptr, nullptr},
        {"2026/03/01", nullptr, false, nullptr, nullptr},
        {"2026-03-01x", nullptr, false, nullptr, nullptr},
        {" 2026 - 3 - 5 ", nullptr, true, "2026-03-05", nullptr},
        {nullptr, "28-2-9", true, nullptr, "0028-02-09"},
        // As typed the start would sort after the end; as dates it comes first.
        {"2026-9-5", "2026-10-01", true, "2026-09-05", "2026-10-01"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each row gets a fresh code, D1, D2 and so on, so that no row can fail because an earlier
        // one holds its key.
        Json data = with(with(coupon(std::string("D").append(std::to_string(++n))), "startsOn", c.starts), "expiresOn",
                         c.expires);
        auto reply = run("save_coupon", {{"id", nullptr}, {"data", data}});
        // Stops the case on a mismatch, because the lines below read members that depend on the
        // outcome.
        ASSERT_EQ(reply.outcome == commands::Outcome::ok, c.accepted) << data.dump() << reply.body.dump();
        if (!c.accepted) {
            EXPECT_EQ(reply.body["messageKey"], "errors.couponRule");
            continue;
        }
        EXPECT_EQ(reply.body["data"]["startsOn"], c.stored_starts);
        EXPECT_EQ(reply.body["data"]["expiresOn"], c.stored_expires);
    }
}

// One deleted or unknown category refuses the whole coupon, even beside a live one. CAT1 can be
// used again afterwards because a refused save does not take the code.
TEST_F(Coupons, categories_must_be_live_and_are_stored_once_in_order) {
    auto oil = add_category("Oil");
    auto filters = add_category("Filters");
    auto gone = add_category("Gone");
    insert("UPDATE categories SET deleted_at = ?2 WHERE id = ?1", gone, std::string(kStartInstant));
    EXPECT_EQ(refusal(with(coupon("CAT1"), "categoryIds", {oil, gone})), "errors.couponRule");
    EXPECT_EQ(refusal(with(coupon("CAT1"), "categoryIds", {99999})), "errors.couponRule");
    // Sent as filters, oil, filters, the answer is oil, filters: the repeat is gone, and the order
    // is neither the one sent nor by name, but has the category added first in front.
    auto view = save(with(coupon("CAT1"), "categoryIds", {filters, oil, filters}));
    EXPECT_EQ(view["data"]["categoryIds"], Json::array({oil, filters}));
    // An edit replaces the whole set, so an empty list removes the stored links instead of leaving
    // them alone.
    auto edited = save(coupon("CAT1"), view["id"]);
    EXPECT_EQ(edited["data"]["categoryIds"], Json::array());
    EXPECT_EQ(count("SELECT COUNT(*) FROM coupon_categories"), 0);
}

TEST_F(Coupons, the_customer_must_be_live_and_keeps_its_name_after_deletion) {
    auto asad = add_customer("Asad");
    auto gone = add_customer("Gone");
    insert("UPDATE customers SET deleted_at = ?2 WHERE id = ?1", gone, std::string(kStartInstant));
    EXPECT_EQ(refusal(with(coupon("ONLY1"), "customerId", gone)), "errors.customerGone");
    EXPECT_EQ(refusal(with(coupon("ONLY1"), "customerId", 99999)), "errors.customerGone");
    auto view = save(with(coupon("ONLY1"), "customerId", asad));
    EXPECT_EQ(view["customer"], "Asad");
    // Only marks the customer as deleted; the row and its name remain for the list to show.
    insert("UPDATE customers SET deleted_at = ?2 WHERE id = ?1", asad, std::string(kStartInstant));
    EXPECT_EQ(ok("list_coupons", {{"q", ""}, {"includeInactive", false}})[0]["customer"], "Asad");
}

// Clashes are judged by key, so save10 and SAVE10 are the same code.
TEST_F(Coupons, a_key_belongs_to_one_live_coupon) {
    auto first = save(coupon("SAVE10"));
    EXPECT_EQ(refusal(coupon("save10")), "errors.couponTaken");
    EXPECT_EQ(refusal(coupon("SAVE10")), "errors.couponTaken");
    // Re-saving a coupon with its own code in another letter case is no clash.
    auto renamed = save(coupon("Save10"), first["id"]);
    EXPECT_EQ(renamed["data"]["code"], "Save10");

    // The sharp s is upper-cased to SS, so both spellings end up with the key STRASSE.
    save(coupon("STRASSE"));
    EXPECT_EQ(refusal(coupon("STRA\xC3\x9F"
                             "E")),
              "errors.couponTaken");

    // Deleting frees the key, and the next save makes a new coupon instead of reviving the old
    // row.
    ok("delete_coupon", {{"id", first["id"]}, {"reason", "season over"}});
    auto again = save(coupon("save10"));
    EXPECT_NE(again["id"], first["id"]);
}

TEST_F(Coupons, an_edit_keeps_identity_and_recorded_uses) {
    // A fixed instant lets updated_at be compared as exact text: 08:15:00 plus 60000 ms gives
    // 08:16:00.
    set_clock("2026-10-09T08:15:00.000Z");
    auto view = save(coupon("USED4"));
    std::int64_t id = view["id"];
    auto uuid_before = *text("SELECT uuid FROM coupons WHERE id = ?1", id);
    // Four uses of 250 give 4 and 1000; the reversed 999 must enter neither the count nor the sum.
    for (int i = 0; i < 4; ++i) redeem(id, 250);
    redeem(id, 999, /*reversed=*/true);
    advance_ms(60'000);
    auto edited = save(with(with(coupon("NEW4"), "discountKind", "amount"), "discountValue", 5000), id);
    EXPECT_EQ(edited["used"], 4);
    EXPECT_EQ(edited["discountGivenPaisa"], 1000);
    EXPECT_EQ(edited["createdAt"], view["createdAt"]);
    EXPECT_EQ(edited["data"]["discountKind"], "amount");
    EXPECT_EQ(*text("SELECT uuid FROM coupons WHERE id = ?1", id), uuid_before);
    EXPECT_EQ(*text("SELECT updated_at FROM coupons WHERE id = ?1", id), "2026-10-09T08:16:00.000Z");
}

TEST_F(Coupons, editing_a_missing_or_deleted_coupon_is_not_found_and_writes_nothing) {
    auto view = save(coupon("GONE1"));
    ok("delete_coupon", {{"id", view["id"]}, {"reason", "mistake"}});
    // Counted after the deletion, which writes an entry of its own, so that only the refused edits
    // are measured.
    auto audits = count("SELECT COUNT(*) FROM audit_log");
    EXPECT_EQ(error_code("save_coupon", {{"id", view["id"]}, {"data", coupon("GONE2")}}), "not_found");
    EXPECT_EQ(error_code("save_coupon", {{"id", 4242}, {"data", coupon("GONE3")}}), "not_found");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), audits);
    // The deleted GONE1 row is still in the table, so a row with another code would mean that a
    // refused edit had written something.
    EXPECT_EQ(count("SELECT COUNT(*) FROM coupons WHERE code <> 'GONE1'"), 0);
}

// An edit is logged like a first save, with no before_json; the earlier code appears only in the
// entry for the deletion. Codes and reasons are logged trimmed.
TEST_F(Coupons, each_save_and_deletion_leaves_one_audit_entry) {
    auto view = save(coupon("  AUD1 "));
    save(coupon("AUD2"), view["id"]);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'save' AND entity = 'coupon' "
                    "AND before_json IS NULL AND reason IS NULL"),
              2);
    EXPECT_EQ(*text("SELECT after_json FROM audit_log WHERE action = 'save' ORDER BY id LIMIT 1"),
              "{\"code\":\"AUD1\"}");
    ok("delete_coupon", {{"id", view["id"]}, {"reason", "  no longer offered  "}});
    EXPECT_EQ(*text("SELECT before_json FROM audit_log WHERE action = 'delete'"), "{\"code\":\"AUD2\"}");
    EXPECT_EQ(*text("SELECT reason FROM audit_log WHERE action = 'delete' AND after_json IS NULL"),
              "no longer offered");
    // Needs no WHERE, because the second save edited the same row and the table holds a single
    // coupon.
    EXPECT_EQ(*text("SELECT delete_reason FROM coupons"), "no longer offered");
    EXPECT_EQ(number("SELECT deleted_by FROM coupons"), admin);
}

TEST_F(Coupons, guards_of_the_coupon_commands) {
    set_module("coupons", false);
    EXPECT_EQ(error_code("save_coupon", {{"id", nullptr}, {"data", coupon("OFF1")}}), "module_off");
    // With the module off the list answers with an empty array, not an error as saving and
    // deleting do.
    EXPECT_EQ(ok("list_coupons", {{"q", ""}, {"includeInactive", true}}), Json::array());
    set_module("coupons", true);
    auto view = save(coupon("ON1"));
    set_module("coupons", false);
    EXPECT_EQ(error_code("delete_coupon", {{"id", view["id"]}, {"reason", "tidy up"}}), "module_off");
    // Switched on again so that the manager is refused for the role and not for the module.
    set_module("coupons", true);
    sign_in_as(Role::manager);
    EXPECT_EQ(error_code("save_coupon", {{"id", nullptr}, {"data", coupon("MGR1")}}), "forbidden");
    EXPECT_EQ(error_code("delete_coupon", {{"id", view["id"]}, {"reason", "tidy up"}}), "forbidden");
    // Still signed in as the manager: listing is open to that role, and ON1 has survived both
    // refused deletions.
    EXPECT_EQ(listed("", false), std::vector<std::string>{"ON1"});
}

TEST_F(Coupons, the_list_searches_codes_and_switches) {
    save(coupon("SAVE10"));
    // Moving the clock between saves gives each coupon its own time, which makes the expected
    // newest-first order certain.
    advance_ms(1000);
    save(coupon("xsave"));
    advance_ms(1000);
    save(coupon("HALF_OFF"));
    advance_ms(1000);
    save(with(coupon("SLEEPY"), "isActive", false));
    advance_ms(1000);
    save(with(coupon("OLDIE"), "expiresOn", "2020-01-01"));
    // A blank search matches like an empty one. SLEEPY is left out for isActive, while OLDIE stays
    // in despite its end day.
    EXPECT_EQ(listed("  ", false), (std::vector<std::string>{"OLDIE", "HALF_OFF", "xsave", "SAVE10"}));
    EXPECT_EQ(listed("", true), (std::vector<std::string>{"OLDIE", "SLEEPY", "HALF_OFF", "xsave", "SAVE10"}));
    EXPECT_EQ(listed("save", false), (std::vector<std::string>{"xsave", "SAVE10"}));
    // The underscore and percent sign are searched as plain characters; as LIKE wildcards they
    // would match every code here.
    EXPECT_EQ(listed("_", false), std::vector<std::string>{"HALF_OFF"});
    EXPECT_EQ(listed("%", false), std::vector<std::string>{});
}

TEST_F(Coupons, coupons_saved_at_one_instant_list_higher_id_first_and_at_most_500) {
    // The clock stands still, so the id decides the order. Of BULK0 to BULK500 the lowest id,
    // BULK0, falls off, leaving BULK1 at index 499.
    for (int i = 0; i < 501; ++i) save(coupon(std::string("BULK").append(std::to_string(i))));
    auto rows = ok("list_coupons", {{"q", "bulk"}, {"includeInactive", false}});
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows[0]["data"]["code"], "BULK500");
    EXPECT_EQ(rows[499]["data"]["code"], "BULK1");
}

TEST_F(Coupons, deletion_needs_a_reason_and_happens_once) {
    auto view = save(coupon("DEL1"));
    // Gives the coupon a recorded use, so the end of the case can show that deletion keeps it.
    redeem(view["id"], 300);
    // Legend: reason, accepted.
    std::pair<std::string, bool> cases[] = {{"ab", false},
                                            {"  ab  ", false},
                                            {std::string(201, 'r'), false},
                                            {std::string(200, 'r'), true}};
    // Length is judged after trimming, so \"  ab  \" counts as two characters. The accepted reason
    // must come last, because the coupon can be deleted only once.
    for (const auto& [reason, accepted] : cases) {
        auto reply = run("delete_coupon", {{"id", view["id"]}, {"reason", reason}});
        EXPECT_EQ(reply.outcome == commands::Outcome::ok, accepted) << reason;
        if (!accepted) {
            EXPECT_EQ(reply.body.value("messageKey", ""), "errors.reasonRequired");
        }
    }
    // Taken after the successful deletion, so the repeated one must leave the number unchanged.
    auto audits = count("SELECT COUNT(*) FROM audit_log");
    EXPECT_EQ(error_code("delete_coupon", {{"id", view["id"]}, {"reason", "again please"}}), "not_found");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), audits);
    EXPECT_EQ(count("SELECT COUNT(*) FROM coupon_redemptions"), 1);
    // Asking for inactive coupons does not bring back deleted ones.
    EXPECT_EQ(listed("", true), std::vector<std::string>{});
}

}  // namespace
}  // namespace tdm::testing
