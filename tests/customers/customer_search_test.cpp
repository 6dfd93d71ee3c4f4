// The ranked customer search and the duplicate-phone list: which branches a text runs, the
// ranks and their order, the filters, the paging clamps, the row contents and hostile text.
#include <gtest/gtest.h>

#include <vector>

#include "customers/customer_shop.h"

namespace tdm::testing {
namespace {

// Searches a small fixed set of customers and compares the names found, in order, so a wrong rank
// shows up as a wrong sequence. SetUp turns the vehicles module on, since plates are searched only
// then, and saves people whose phones share digits and whose plates share a prefix. search() runs
// the command with a base filter, names() pulls the names from a page, and found() joins the two.
// Tests that need more people add them on top of these five, which their totals have to include.
class CustomerSearch : public CustomerShop {
protected:
    void SetUp() override {
        CustomerShop::SetUp();
        set_module("vehicles", true);
        // The digits 03001234567 occur three ways: as Ali's whole number, behind a 44 in bilal's,
        // and only in the second phone of Chaudhry.
        ali = add_customer("Ali Raza", {{"phone", "0300-1234567"}});
        bilal = add_customer("bilal Ahmed", {{"phone", "+44 03001234567"}});  // key holds the digits
        chaudhry = add_customer("Chaudhry", {{"companyName", "Star Traders"}, {"phone2", "0300 1234567"}});
        rice = add_customer("Ali Rice");
        zain = add_customer("Zain");
        add_vehicle(rice, "ABC-123");
        add_vehicle(zain, "ABC-1234");
    }

    // changes overrides the three base keys or adds optional ones such as kind, limit or
    // dormantDays, which are absent otherwise.
    Json search(const std::string& q, const Json& changes = Json::object()) {
        Json filter{{"q", q}, {"outstanding", false}, {"includeInactive", false}};
        for (const auto& [key, value] : changes.items()) filter[key] = value;
        return ok("search_customers", {{"filter", filter}});
    }
    std::vector<std::string> names(const Json& page) {
        std::vector<std::string> out;
        for (const auto& row : page["rows"]) out.push_back(row["name"]);
        return out;
    }
    std::vector<std::string> found(const std::string& q, const Json& changes = Json::object()) {
        return names(search(q, changes));
    }

    std::int64_t ali = 0, bilal = 0, chaudhry = 0, rice = 0, zain = 0;
};

using Names = std::vector<std::string>;

TEST_F(CustomerSearch, a_blank_text_lists_every_active_customer_by_name) {
    add_customer("Old Friend", {{"isActive", false}});
    auto page = search("   ");
    // The order ignores case: a plain byte order would put the lower-case bilal after Zain.
    EXPECT_EQ(names(page), (Names{"Ali Raza", "Ali Rice", "bilal Ahmed", "Chaudhry", "Zain"}));
    EXPECT_EQ(page["total"], 5);
    EXPECT_EQ(search("", {{"includeInactive", true}})["total"], 6);
}

TEST_F(CustomerSearch, phone_hits_rank_the_exact_key_before_partial_digits) {
    // Legend: typed text | names in rank then name order
    const std::pair<const char*, Names> cases[] = {
        {"0300-1234567", {"Ali Raza", "bilal Ahmed", "Chaudhry"}},
        {"+92 300 1234567", {"Ali Raza"}},  // exact through the key; the raw digits 92300... match nobody else
        {"923001234567", {"Ali Raza"}},
        {"1234567", {"Ali Raza", "bilal Ahmed", "Chaudhry"}},
        {"Star 0300", {"Ali Raza", "bilal Ahmed", "Chaudhry"}},  // 4 digits of 8 characters: phone hits only
        {"Star Motors 0300", {}},                                // too few digits for phones; "Motors" is in no name
    };
    // The +92 form reaches Ali because it comes down to the key 03001234567. bilal's digits,
    // 4403001234567, contain neither that text's 92300 nor any other 92, so he stays out.
    for (const auto& [q, expected] : cases) EXPECT_EQ(found(q), expected) << q;
}

TEST_F(CustomerSearch, a_plate_finds_its_owner_at_rank_zero_and_longer_plates_at_rank_one) {
    // Half of this text is digits, yet it brings no phone hits although Ali's number contains 123:
    // three digits are too few, while the four in ABC 1234 below are enough.
    EXPECT_EQ(found("abc123"), (Names{"Ali Rice", "Zain"}));
    EXPECT_EQ(found("ABC-12"), (Names{"Ali Rice", "Zain"}));  // a prefix of both keys
    // Four digits of seven characters search phones as well: Zain's exact plate comes first,
    // then everyone whose phone holds "1234".
    EXPECT_EQ(found("ABC 1234"), (Names{"Zain", "Ali Raza", "bilal Ahmed", "Chaudhry"}));
    // Turning the module off stops the search by plate only; the rows found by name still carry
    // their plates.
    set_module("vehicles", false);
    EXPECT_EQ(found("abc123"), Names{});
    auto rows = search("Ali Rice")["rows"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["vehicles"], (Json{"ABC-123"}));
}

TEST_F(CustomerSearch, a_customer_hit_twice_is_listed_once_at_its_best_rank) {
    auto owner = add_customer("Zed Kar99");
    add_vehicle(owner, "KAR 99");
    add_customer("Kar99 Spares");
    // The owner is hit by plate (rank 0) and by name (rank 2); the other by name only.
    auto page = search("kar99");
    // By name alone Kar99 Spares would come first, so this order shows that the better rank of the
    // plate hit wins. The total of 2 shows that the owner is counted once.
    EXPECT_EQ(names(page), (Names{"Zed Kar99", "Kar99 Spares"}));
    EXPECT_EQ(page["total"], 2);
}

TEST_F(CustomerSearch, names_match_long_words_anywhere_and_short_words_too) {
    EXPECT_EQ(found("ali"), (Names{"Ali Raza", "Ali Rice"}));
    // Both customers contain Ali; the short word Ra is what leaves Ali Rice out.
    EXPECT_EQ(found("Ali Ra"), (Names{"Ali Raza"}));
    EXPECT_EQ(found("trader"), (Names{"Chaudhry"}));  // the company name
    EXPECT_EQ(found("hmed"), (Names{"bilal Ahmed"}));
}

// A trigram index cannot look up fewer than three characters, so such a text is compared with the
// start of the name or the company name instead.
TEST_F(CustomerSearch, a_text_without_long_words_is_a_name_prefix) {
    EXPECT_EQ(found("al"), (Names{"Ali Raza", "Ali Rice"}));  // not "bilal Ahmed"
    EXPECT_EQ(found("_a"), (Names{"Ali Raza", "Ali Rice"}));  // wildcards are removed
    EXPECT_EQ(found("_a%"), Names{});                         // three characters: a literal trigram phrase
    EXPECT_EQ(found("st"), (Names{"Chaudhry"}));              // company "Star Traders"
    // The digits run together as 12345678, one further than the 1234567 in the stored phones, so
    // the phone search finds nobody either.
    EXPECT_EQ(found("12 34 56 78"), Names{});                 // phone and plate only, no name branch
}

TEST_F(CustomerSearch, hostile_text_is_plain_text_and_never_an_error) {
    auto quote = add_customer("O\"Brien Autos");
    auto percent = add_customer("100% Motors");
    add_customer("1005 Motors");
    // The list mixes quotes, operators and column filters of the full-text query language, SQL
    // text and LIKE wildcards.
    for (const char* q : {"\"",
                          "\"\"\"",
                          "Ali\"",
                          "AND",
                          "OR",
                          "NOT",
                          "Ali OR Zain",
                          "NOT Ali",
                          "name:Ali",
                          "Ali*",
                          "*",
                          "(",
                          ")",
                          "NEAR(Ali Raza)",
                          "^Ali",
                          "-Ali",
                          "'; DROP TABLE customers; --",
                          "\\",
                          "%",
                          "_",
                          "a\\%",
                          "col:val",
                          "{name}: ali"}) {
        // Only the outcome is checked, because some of these texts may rightly find somebody.
        auto reply =
            run("search_customers", {{"filter", {{"q", q}, {"outstanding", false}, {"includeInactive", false}}}});
        EXPECT_EQ(reply.outcome, commands::Outcome::ok) << q << " answered " << reply.body.dump();
    }
    EXPECT_EQ(found("Ali OR Zain"), Names{});  // every word must occur, "OR" included
    EXPECT_EQ(found("O\"Brien"), (Names{"O\"Brien Autos"})) << quote;
    // If the percent sign worked as a wildcard, 1005 Motors would be found as well.
    EXPECT_EQ(found("100% Mo"), (Names{"100% Motors"})) << percent;
    // Five customers from SetUp and three from this test: the DROP TABLE text was only searched
    // for, not run.
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), 8);
}

TEST_F(CustomerSearch, deleted_customers_and_vehicles_lead_nowhere_inactive_vehicles_do) {
    // The stored key is the plate without its dash. If the row were missing, value_or(0) would
    // give an id that no vehicle has.
    auto rice_vehicle = number("SELECT id FROM vehicles WHERE vehicle_key = 'ABC123'").value_or(0);
    insert("UPDATE vehicles SET is_active = 0 WHERE id = ?1", rice_vehicle);
    EXPECT_EQ(found("abc123"), (Names{"Ali Rice", "Zain"}));
    ok("delete_vehicle", {{"id", rice_vehicle}, {"reason", "sold"}});
    // Zain stays because the key ABC1234 begins with the typed text.
    EXPECT_EQ(found("abc123"), (Names{"Zain"}));
    ok("delete_customer", {{"id", ali}, {"reason", "duplicate"}});
    EXPECT_EQ(found("0300-1234567"), (Names{"bilal Ahmed", "Chaudhry"}));
}

TEST_F(CustomerSearch, filters_narrow_every_search) {
    auto staff = add_staff("Sana");
    auto company = add_customer("Gulberg Motors", {{"kind", "company"}, {"salesPersonId", staff}});
    // Only the stored balance column is set, with no money rows behind it, so the outstanding
    // filter is seen to read that column.
    set_balance(company, 1000);
    set_balance(rice, -200);
    EXPECT_EQ(found("", {{"kind", "company"}}), (Names{"Gulberg Motors"}));
    EXPECT_EQ(found("", {{"salesPersonId", staff}}), (Names{"Gulberg Motors"}));
    EXPECT_EQ(found("", {{"outstanding", true}}), (Names{"Gulberg Motors"}));  // an advance is not owed
    // The text alone would find Gulberg Motors; the filter applies to text searches as well as to
    // the plain list.
    EXPECT_EQ(found("motors", {{"kind", "individual"}}), Names{});
}

TEST_F(CustomerSearch, dormancy_counts_back_from_the_business_date) {
    // Sixty days before 2026-10-09 is 2026-08-10. A last visit on that very day counts as dormant,
    // one a day later does not.
    insert("UPDATE customers SET last_visit_date = '2026-08-10' WHERE id = ?1", ali);
    insert("UPDATE customers SET last_visit_date = '2026-08-11' WHERE id = ?1", rice);
    // Zain has no visit at all, so the date of creation is used in its place. The others without a
    // visit were created too recently to be dormant.
    insert("UPDATE customers SET created_at = '2026-01-01T00:00:00.000Z' WHERE id = ?1", zain);
    // Sent `today` is replaced by the shop's business date, 2026-10-09.
    EXPECT_EQ(found("", {{"dormantDays", 60}, {"today", "2030-01-01"}}), (Names{"Ali Raza", "Zain"}));
    EXPECT_EQ(search("", {{"dormantDays", nullptr}})["total"], 5);
}

TEST_F(CustomerSearch, paging_is_clamped_and_the_total_counts_every_match) {
    // A limit below 1 is raised to 1, and a negative offset counts as 0.
    EXPECT_EQ(search("", {{"limit", 0}})["rows"].size(), 1u);
    EXPECT_EQ(search("", {{"limit", -3}})["rows"].size(), 1u);
    EXPECT_EQ(names(search("", {{"limit", 2}, {"offset", -5}})), (Names{"Ali Raza", "Ali Rice"}));
    EXPECT_EQ(names(search("", {{"limit", 2}, {"offset", 2}})), (Names{"bilal Ahmed", "Chaudhry"}));
    auto beyond = search("", {{"offset", 50}});
    EXPECT_EQ(beyond["rows"].size(), 0u);
    EXPECT_EQ(beyond["total"], 5);

    // One statement writes 600 customers without going through save_customer. That the name search
    // for bulk still finds them all shows it does not depend on that command. The padded uuids are
    // 26 characters long and differ by their number.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
         "INSERT INTO customers (uuid, name, created_at, updated_at) "
         "SELECT printf('BULK%022d', i), printf('Bulk %04d', i), '2026-10-09T08:15:00.000Z', "
         "'2026-10-09T08:15:00.000Z' FROM n");
    auto all = search("", {{"limit", 1000}});
    // A limit of 1000 is cut to 500, and a missing one means 100. The total ignores both: 600 new
    // customers and the five from SetUp make 605.
    EXPECT_EQ(all["rows"].size(), 500u);
    EXPECT_EQ(all["total"], 605);
    EXPECT_EQ(search("")["rows"].size(), 100u);
    EXPECT_EQ(search("bulk", {{"limit", 1}})["total"], 600);
}

TEST_F(CustomerSearch, rows_carry_three_plates_and_the_sales_person) {
    auto staff = add_staff("Sana");
    auto fleet = add_customer("Fleet Owner", {{"salesPersonId", staff}, {"area", "Gulberg"}, {"city", "Lahore"}});
    for (const char* plate : {"AAA-1", "AAA-2", "AAA-3", "AAA-4", "AAA-5"}) add_vehicle(fleet, plate);
    // Five plates less the deleted AAA-1 leave four, of which the row shows the first three.
    ok("delete_vehicle",
       {{"id", number("SELECT id FROM vehicles WHERE vehicle_key = 'AAA1'").value_or(0)}, {"reason", "sold"}});
    // The sales person is made inactive only now, since saving a customer with an inactive one is
    // refused. The row must still show the name.
    insert("UPDATE staff SET is_active = 0 WHERE id = ?1", staff);
    auto rows = search("fleet")["rows"];
    ASSERT_EQ(rows.size(), 1u);
    // The whole row is compared, so a field added to or dropped from the answer fails here.
    Json expected{{"id", fleet},
                  {"kind", "individual"},
                  {"name", "Fleet Owner"},
                  {"companyName", ""},
                  {"phone", ""},
                  {"area", "Gulberg"},
                  {"city", "Lahore"},
                  {"balancePaisa", 0},
                  {"lastVisitDate", nullptr},
                  {"vehicles", {"AAA-2", "AAA-3", "AAA-4"}},
                  {"salesPerson", "Sana"},
                  {"isActive", true}};
    EXPECT_EQ(rows[0], expected);
    EXPECT_EQ(search("Ali Raza")["rows"][0]["vehicles"], Json::array());
    EXPECT_TRUE(search("Ali Raza")["rows"][0]["salesPerson"].is_null());
}

TEST_F(CustomerSearch, duplicate_phones_need_seven_digits_and_leave_out_the_edited_customer) {
    // Stored as 03001234567, the twin has the same key as Ali and is listed although inactive.
    // bilal's longer key and the second phone of Chaudhry do not count as duplicates.
    auto twin = add_customer("Ali Twin", {{"phone", "92 300 1234567"}, {"isActive", false}});
    auto gone = add_customer("Ali Gone", {{"phone", "03001234567"}});
    ok("delete_customer", {{"id", gone}, {"reason", "duplicate"}});
    auto ids = [&](const Json& list) {
        std::vector<std::int64_t> out;
        for (const auto& row : list) out.push_back(row["id"]);
        return out;
    };
    EXPECT_EQ(ids(ok("customers_with_phone", {{"phone", "0300 1234567"}, {"except", nullptr}})),
              (std::vector<std::int64_t>{ali, twin}));
    EXPECT_EQ(ids(ok("customers_with_phone", {{"phone", "+92 300 1234567"}, {"except", ali}})),
              (std::vector<std::int64_t>{twin}));
    // Six digits are one too few and give an empty list, not an error. The key except may also be
    // left out.
    EXPECT_EQ(ok("customers_with_phone", {{"phone", "123456"}}), Json::array());
    EXPECT_EQ(ok("customers_with_phone", {{"phone", "abc"}, {"except", nullptr}}), Json::array());
}

TEST_F(CustomerSearch, reading_needs_a_signed_in_user) {
    // The base fixture signs an admin in, so the session has to be ended first.
    sign_out();
    EXPECT_EQ(error_code("search_customers",
                         {{"filter", {{"q", ""}, {"outstanding", false}, {"includeInactive", false}}}}),
              "not_authenticated");
    EXPECT_EQ(error_code("get_customer", {{"id", ali}}), "not_authenticated");
    EXPECT_EQ(error_code("customers_with_phone", {{"phone", "03001234567"}}), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
