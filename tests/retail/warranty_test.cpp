// Warranty lookup and status: the warranties that sales write, found by whole serial, invoice
// and phone keys; days left; what hides a warranty and what does not; the status moves with
// their notes, and the refusals.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "services/invoice/invoice_shop.h"

namespace tdm::testing {
namespace {

// Exercises warranty_lookup and set_warranty_status on warranties written by saved sales. SetUp
// sells two serialized phones to a customer with a phone number and one kettle to a customer
// without, so a warranty tied to a serial can be told from one tied just to an invoice line. Tests
// read through lookup or found and change state through move; where they need dates, deletions or
// row counts the commands would not give them, they edit the tables with SQL. The expected dates
// and days left rest on the shop's day being 2026-10-09.
class Warranty : public InvoiceShop {
protected:
    void SetUp() override {
        InvoiceShop::SetUp();
        set_module("serials", true);
        // Stock must exist before the sales below: the phone is stocked serial by serial, the
        // kettle by quantity in milli-units, so 5000 is five kettles.
        phone = add_item("Phone X", 5000000, {.serialized = true, .warrantyMonths = 12});
        add_serial(phone, "IMEI-111");
        add_serial(phone, "IMEI-222");
        kettle = add_item("Kettle", 300000, {.warrantyMonths = 6});
        stock_in(kettle, 5000);
        rafiq = customer("Rafiq", "0300-1234567", "03001234567");
        walk_in = customer("No phone", "", "");
        // One line of 2000 milli-units needs two serials. The first is typed as "imei 111" on
        // purpose: the sale must still find the stored IMEI-111.
        first_sale = sale(draft({line(phone, 2000, {{"serials", {"imei 111", "IMEI-222"}}})}, {{"customerId", rafiq}}));
        second_sale = sale(draft({line(kettle, 1000)}, {{"customerId", walk_in}}));
    }

    // Writes the row directly, so the test picks both the phone text that is displayed and the key
    // that lookup compares. An empty key is possible this way, which the "abc" lookup case needs.
    std::int64_t customer(const std::string& name, const std::string& phone_text, const std::string& key) {
        return sql("INSERT INTO customers (uuid, name, phone, phone_key, created_at, updated_at) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
                   uuid(), name, phone_text, key, now_text());
    }
    std::int64_t sale(const Json& d) { return save(d)["invoice"]["id"].get<std::int64_t>(); }
    std::string invoice_no(std::int64_t invoice) {
        return *text("SELECT invoice_no FROM invoices WHERE id = ?1", invoice);
    }
    // Works for serialized items only, because the inner join drops a warranty without a serial;
    // kettle_warranty goes through the invoice line instead.
    std::int64_t warranty_of(const std::string& serial) {
        return number("SELECT w.id FROM warranties w JOIN serials s ON s.id = w.serial_id WHERE s.serial = ?1", serial);
    }
    // Expects the second sale to hold a single warranty, so call it before adding more rows to
    // that invoice line.
    std::int64_t kettle_warranty() {
        return number("SELECT w.id FROM warranties w JOIN invoice_items it ON it.id = w.invoice_item_id "
                      "WHERE it.invoice_id = ?1",
                      second_sale);
    }

    Json lookup(const std::string& q) { return ok("warranty_lookup", {{"q", q}}); }
    // The set forgets the order and would merge repeated rows; tests that care about order or row
    // count use lookup itself.
    std::set<std::int64_t> found(const std::string& q) {
        std::set<std::int64_t> ids;
        for (const auto& row : lookup(q)) ids.insert(row["id"].get<std::int64_t>());
        return ids;
    }
    static Json move_args(std::int64_t id, const std::string& status, const std::string& note) {
        return {{"id", id}, {"status", status}, {"note", note}};
    }
    // A successful move answers null, so the new state has to be read back from the table, as
    // state_of does.
    void move(std::int64_t id, const std::string& status, const std::string& note = "") {
        EXPECT_EQ(ok("set_warranty_status", move_args(id, status, note)), Json(nullptr));
    }
    std::vector<std::string> state_of(std::int64_t id) {
        return {*text("SELECT status FROM warranties WHERE id = ?1", id),
                *text("SELECT notes FROM warranties WHERE id = ?1", id)};
    }

    std::int64_t phone = 0, kettle = 0, rafiq = 0, walk_in = 0, first_sale = 0, second_sale = 0;
};

TEST_F(Warranty, a_sold_serial_answers_its_whole_warranty_row) {
    const auto rows = lookup("IMEI-111");
    ASSERT_EQ(rows.size(), 1u);
    // Comparing the whole object also fails on an added or missing field. The phone comes back as
    // typed, not as its key, and daysLeft is 365 because 2026-10-09 to 2027-10-09 spans no 29
    // February.
    EXPECT_EQ(rows[0], (Json{{"id", warranty_of("IMEI-111")},
                             {"product", "Phone X"},
                             {"serial", "IMEI-111"},
                             {"invoiceId", first_sale},
                             {"invoiceNo", invoice_no(first_sale)},
                             {"customer", "Rafiq"},
                             {"phone", "0300-1234567"},
                             {"startsOn", "2026-10-09"},
                             {"endsOn", "2027-10-09"},
                             {"status", "active"},
                             {"daysLeft", 365},
                             {"notes", ""}}));
    const auto kettle_row = lookup(invoice_no(second_sale));
    ASSERT_EQ(kettle_row.size(), 1u);
    // The kettle has no serial, so the field is null rather than empty, and its six months end on
    // the same day of April.
    EXPECT_EQ(kettle_row[0]["serial"], nullptr);
    EXPECT_EQ(kettle_row[0]["endsOn"], "2027-04-09");
}

TEST_F(Warranty, lookup_matches_whole_serial_invoice_and_phone_keys_only) {
    const auto one = warranty_of("IMEI-111");
    const auto two = warranty_of("IMEI-222");
    const auto kettle_id = kettle_warranty();
    std::string first_no = invoice_no(first_sale);
    std::string lower_no;
    // The cast to unsigned char matters: std::tolower has undefined behaviour for negative values
    // other than EOF, and plain char may be signed.
    for (char c : first_no) lower_no.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // Legend: what is typed, the warranties found.
    const std::vector<std::pair<std::string, std::set<std::int64_t>>> cases = {
        {"imei 111", {one}},
        {"  imei-222\t", {two}},
        {"IMEI-11", {}},         // part of a serial
        {lower_no, {one, two}},  // invoice number in any letter case
        {first_no.substr(0, first_no.size() - 1), {}},
        {"+92 300 1234567", {one, two}},  // international form of the stored "03" phone
        {"0300123456", {}},               // part of a phone
        {"abc", {}},                      // no digits: never the empty phone key of "No phone"
        {"ab", {}},
        {" ab ", {}},
        {"\xD8\xAE\xD8\xB1", {}},  // two Arabic letters: 4 bytes, searched
        {invoice_no(second_sale), {kettle_id}},
    };
    // Comparing full sets catches a warranty found by mistake as well as one that was missed.
    for (const auto& [q, ids] : cases) EXPECT_EQ(found(q), ids) << q;
}

TEST_F(Warranty, days_left_count_from_today_and_latest_ending_come_first) {
    const auto one = warranty_of("IMEI-111");
    const auto two = warranty_of("IMEI-222");
    // One warranty ended yesterday and the other ends today, which pins the boundary: the last day
    // counts as 0 and the day after as -1. The later ending must also come first, although its id
    // belongs to the second serial.
    exec("UPDATE warranties SET ends_on = '2026-10-08' WHERE id = " + std::to_string(one));
    exec("UPDATE warranties SET ends_on = '2026-10-09' WHERE id = " + std::to_string(two));
    auto rows = lookup(invoice_no(first_sale));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], two);
    EXPECT_EQ(rows[0]["daysLeft"], 0);
    EXPECT_EQ(rows[1]["id"], one);
    EXPECT_EQ(rows[1]["daysLeft"], -1);
    EXPECT_EQ(rows[1]["status"], "active");  // run out, but stored as it was

    // Text that is not exactly a calendar date answers 0 days instead of failing the lookup. A
    // lenient parser would show up here: reading "2026-10-10 " as 10 October would give 1.
    for (const char* no_date : {"2027-02-30", "2026-10-10 ", "2026-10-10T00:00"}) {
        exec("UPDATE warranties SET ends_on = '" + std::string(no_date) + "' WHERE id = " + std::to_string(one));
        rows = lookup("IMEI-111");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["daysLeft"], 0) << no_date;
    }
}

TEST_F(Warranty, only_the_hundred_latest_ending_of_many_matches_are_answered) {
    // The added warranties share the kettle's invoice line, so one invoice number matches 102
    // rows: the original and 101 new ones.
    const auto item = number("SELECT invoice_item_id FROM warranties WHERE id = ?1", kettle_warranty());
    for (int day = 1; day <= 101; ++day) {
        sql("INSERT INTO warranties (uuid, invoice_item_id, starts_on, ends_on, created_at, updated_at) "
            "VALUES (?1, ?2, '2026-10-09', date('2030-01-01', ?3), ?4, ?4)",
            uuid(), item, "+" + std::to_string(day) + " days", now_text());
    }
    const auto rows = lookup(invoice_no(second_sale));
    ASSERT_EQ(rows.size(), 100u);
    // 2030-01-01 plus 101 days is 2030-04-12. A hundred rows down from there end at day 2,
    // 2030-01-03, so day 1 and the original of 2027 are cut off.
    EXPECT_EQ(rows.front()["endsOn"], "2030-04-12");
    EXPECT_EQ(rows.back()["endsOn"], "2030-01-03");
}

TEST_F(Warranty, claimed_void_and_orphaned_warranties_show_but_a_deleted_invoice_hides_them) {
    move(warranty_of("IMEI-111"), "claimed");
    move(warranty_of("IMEI-222"), "void");
    // Marks every product and customer as deleted; the warranty must keep showing both names,
    // since the goods were still sold.
    exec("UPDATE products SET deleted_at = '2026-10-09T09:00:00.000Z'");
    exec("UPDATE customers SET deleted_at = '2026-10-09T09:00:00.000Z'");
    const auto rows = lookup("03001234567");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["product"], "Phone X");
    EXPECT_EQ(rows[0]["customer"], "Rafiq");

    // The phone key and the serial are both tried, because either way in could miss the check on
    // the deleted invoice.
    ok("delete_invoice", {{"id", first_sale}, {"reason", "typed twice"}});
    EXPECT_EQ(lookup("03001234567"), Json::array());
    EXPECT_EQ(lookup("IMEI-111"), Json::array());
}

TEST_F(Warranty, any_status_follows_any_other_and_notes_are_appended) {
    const auto id = warranty_of("IMEI-111");
    // Legend: status set, note typed, status and notes stored afterwards.
    struct Case {
        const char* status;
        std::string note;
        std::vector<std::string> stored;
    } cases[] = {
        {"claimed", " screen replaced ", {"claimed", "screen replaced"}},
        {"claimed", "   ", {"claimed", "screen replaced"}},
        {"void", "", {"void", "screen replaced"}},
        {"active", "  back  in  use\n", {"active", "screen replaced back  in  use"}},
        {"active", "\xC3\xA9", {"active", "screen replaced back  in  use \xC3\xA9"}},
    };
    // The cases share one warranty and run in order, so each stored note includes the ones before
    // it. Outer blanks are trimmed, inner ones stay, a single space joins the parts, and a blank
    // note adds nothing.
    for (const auto& c : cases) {
        move(id, c.status, c.note);
        EXPECT_EQ(state_of(id), c.stored) << c.status << " '" << c.note << "'";
    }
    // Five moves give five entries, even the second, which changes neither status nor note.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'warranty' AND entity = 'warranty'"), 5);
    EXPECT_EQ(text("SELECT after_json FROM audit_log WHERE action = 'warranty' ORDER BY id DESC LIMIT 1"),
              std::string(R"({"status":"active"})"));
    // Counts entries that break the rule, so 0 is the pass: no earlier state, no reason, and the
    // warranty's id, which is compared as text.
    EXPECT_EQ(number("SELECT COUNT(*) FROM audit_log WHERE action = 'warranty' AND (before_json IS NOT NULL "
                     "OR reason IS NOT NULL OR entity_id <> ?1)",
                     std::to_string(id)),
              0);
    EXPECT_EQ(text("SELECT updated_at FROM warranties WHERE id = ?1", id), now_text());
}

TEST_F(Warranty, bad_status_long_note_unknown_warranty_clock_and_sign_out_change_nothing) {
    using namespace std::string_literals;
    const auto id = warranty_of("IMEI-111");
    std::string five_hundred;
    // Each "\xC3\xA9" is one character in two bytes, so this note passes only if the limit of 500
    // counts characters. It is accepted at the end of the test; one more character is refused.
    for (int i = 0; i < 500; ++i) five_hundred += "\xC3\xA9";  // 500 characters, 1000 bytes
    // Legend: name, arguments, expected code, expected key.
    struct Case {
        const char* name;
        Json args;
        const char* code;
        const char* key;
    } cases[] = {
        {"capitalised", move_args(id, "Claimed", ""), "validation", "errors.warranty"},
        {"upper case", move_args(id, "VOID", ""), "validation", "errors.warranty"},
        {"padded", move_args(id, " void", ""), "validation", "errors.warranty"},
        {"unknown status", move_args(id, "expired", ""), "validation", "errors.warranty"},
        {"501 characters", move_args(id, "void", five_hundred + "x"), "validation", "errors.warranty"},
        {"NUL in note", move_args(id, "void", "a\0b"s), "validation", "errors.warranty"},
        {"bad status before unknown id", move_args(999999, "gone", ""), "validation", "errors.warranty"},
        {"unknown id", move_args(999999, "void", ""), "not_found", "errors.notFound"},
    };
    // Joins status, notes and update time of the warranties and adds the audit count, so a refusal
    // that writes anything is noticed.
    auto snapshot = [&] {
        return std::vector<std::string>{*text("SELECT group_concat(status || notes || updated_at) FROM warranties"),
                                        std::to_string(count("SELECT COUNT(*) FROM audit_log"))};
    };
    const auto before = snapshot();
    for (const auto& c : cases) {
        const auto reply = run("set_warranty_status", c.args);
        ASSERT_EQ(reply.outcome, commands::Outcome::error) << c.name;
        EXPECT_EQ(reply.body["code"], c.code) << c.name;
        EXPECT_EQ(reply.body["messageKey"], c.key) << c.name;
    }
    // A last seen time later than the shop's present makes the clock look set back, which blocks
    // the change. The row is removed again so that the next refusal comes from signing out.
    exec("INSERT OR REPLACE INTO app_meta (key, value) VALUES ('last_seen_utc', '2027-06-01T00:00:00.000Z')");
    EXPECT_EQ(error_code("set_warranty_status", move_args(id, "void", "")), "clock");
    exec("DELETE FROM app_meta WHERE key = 'last_seen_utc'");
    sign_out();
    EXPECT_EQ(error_code("set_warranty_status", move_args(id, "void", "")), "not_authenticated");
    EXPECT_EQ(error_code("warranty_lookup", {{"q", "IMEI-111"}}), "not_authenticated");
    EXPECT_EQ(snapshot(), before);

    // A cashier may set a status too, and this success shows that the earlier refusals did not
    // come from the warranty itself.
    sign_in_as(Role::cashier);
    move(id, "void", five_hundred);
    EXPECT_EQ(state_of(id), (std::vector<std::string>{"void", five_hundred}));
}

}  // namespace
}  // namespace tdm::testing
