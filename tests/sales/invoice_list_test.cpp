// The sales list: date range, customer, the one search box, deleted rows for admins, paging.
#include "sales/sales_shop.h"

namespace tdm::testing {
namespace {

// Stores invoices directly from short Row descriptions and reads them back through list_invoices.
// list supplies a filter for the whole of October 2026 that a test changes key by key, and numbers
// cuts a page down to its invoice numbers, so that most checks compare both content and order. The
// total in the answer counts what the filter matches, not what the page holds.
class InvoiceList : public SalesShop {
protected:
    // The default date lies inside the range that list asks for, so a row is found unless a test
    // moves it. A missing customer or vehicle is stored as NULL.
    struct Row {
        std::string no{};
        std::string date = "2026-10-09";
        std::optional<std::int64_t> customer{};
        std::optional<std::int64_t> vehicle{};
        std::string walkin_name{};
        std::string walkin_phone{};
        std::int64_t total = 10000;
    };
    // The sequence grows with each call, so the order of the calls decides the order in the list.
    // Total and paid share one value, which makes the bills fully paid.
    std::int64_t add_invoice(const Row& r) {
        auto seq = number("SELECT COALESCE(MAX(seq), 0) + 1 FROM invoices");
        return insert("INSERT INTO invoices (uuid, invoice_no, seq, business_date, customer_id, vehicle_id, "
                      "walkin_name, walkin_phone, warehouse_id, total_paisa, paid_paisa, created_at, updated_at, "
                      "created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10, ?11, ?11, ?12)",
                      uuid(), r.no, seq, r.date, r.customer, r.vehicle, r.walkin_name, r.walkin_phone, warehouse(),
                      r.total, now_text(), admin);
    }
    Json list(const Json& changes = Json::object()) {
        Json filter{{"dateFrom", "2026-10-01"}, {"dateTo", "2026-10-31"}, {"q", ""}, {"includeDeleted", false}};
        // A key given by the test replaces the default and the others stay. A null is passed on as
        // null, which the paging test uses.
        for (const auto& [key, value] : changes.items()) filter[key] = value;
        return ok("list_invoices", {{"filter", filter}});
    }
    std::vector<std::string> numbers(const Json& page) {
        std::vector<std::string> out;
        for (const auto& row : page["rows"]) out.push_back(row["invoiceNo"]);
        return out;
    }
};

TEST_F(InvoiceList, rows_carry_party_items_returns_and_come_newest_number_first) {
    auto ali = add_customer("Ali Raza", "");
    auto car = add_vehicle(ali, "LEA-1234", "LEA1234");
    // The dates run against the order of entry: the 20th, the 5th, then the 9th. Sorting by date
    // would put INV-1 first, but it is expected last.
    auto first = add_invoice({.no = "INV-1", .date = "2026-10-20", .customer = ali, .vehicle = car});
    add_invoice({.no = "INV-2", .date = "2026-10-05", .walkin_name = "", .walkin_phone = ""});
    add_invoice({.no = "INV-3", .walkin_name = "Bilal", .walkin_phone = "0300"});
    insert("INSERT INTO invoice_items (uuid, invoice_id, line_no, kind, description, qty_milli) "
           "VALUES (?1, ?2, 1, 'service', 'Wash', 1000)",
           uuid(), first);
    auto live = insert("INSERT INTO returns (uuid, return_no, seq, invoice_id, business_date, refund_method, "
                       "total_paisa, created_at, updated_at) VALUES (?1, 'CN-1', 1, ?2, '2026-10-09', 'cash', 300, "
                       "?3, ?3)",
                       uuid(), first, now_text());
    // The deleted return of 999 must be left out, so the row shows 300 and not 1299.
    insert("INSERT INTO returns (uuid, return_no, seq, invoice_id, business_date, refund_method, total_paisa, "
           "deleted_at, created_at, updated_at) VALUES (?1, 'CN-2', 2, ?2, '2026-10-09', 'cash', 999, ?3, ?3, ?3)",
           uuid(), first, now_text());
    (void)live;

    auto page = list();
    EXPECT_EQ(numbers(page), (std::vector<std::string>{"INV-3", "INV-2", "INV-1"}));
    EXPECT_EQ(page["total"], 3);
    const auto& ali_row = page["rows"][2];
    EXPECT_EQ(ali_row["customerName"], "Ali Raza");
    EXPECT_EQ(ali_row["customerPhone"], "");  // a customer without a phone: "" not null
    EXPECT_EQ(ali_row["regNo"], "LEA-1234");
    EXPECT_EQ(ali_row["items"], 1);
    EXPECT_EQ(ali_row["returnedPaisa"], 300);
    EXPECT_FALSE(ali_row["createdByName"].is_null());
    // An invoice with no customer and a blank walk-in name and phone gives null for both, unlike a
    // known customer without a phone, who gives "".
    EXPECT_TRUE(page["rows"][1]["customerName"].is_null());
    EXPECT_TRUE(page["rows"][1]["customerPhone"].is_null());
    EXPECT_EQ(page["rows"][0]["customerName"], "Bilal");
    EXPECT_EQ(page["rows"][0]["customerPhone"], "0300");
}

TEST_F(InvoiceList, search_table) {
    // The customer's name holds a percent sign and a walk-in's name an underscore, both wildcards
    // in SQL LIKE. The customer and another walk-in share one phone number, so the phone search
    // shows which of the two it looks at.
    auto ali = add_customer("Ali 50% Off", "0321-5558888");
    auto car = add_vehicle(ali, "LEA-1234", "LEA1234");
    add_invoice({.no = "INV-2401", .customer = ali});
    // Its number ends in 50, so a percent sign taken as a wildcard would make the search for "50%"
    // find this bill as well.
    add_invoice({.no = "INV-0050", .vehicle = car});
    add_invoice({.no = "INV-0003", .walkin_name = "Sana_B"});
    add_invoice({.no = "INV-0004", .walkin_phone = "0321-5558888"});

    // Legend: search text, invoice numbers found (newest first).
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"   ", {"INV-0004", "INV-0003", "INV-0050", "INV-2401"}},
        {"2401", {"INV-2401"}},
        {"inv-2401", {"INV-2401"}},  // number as typed, any case; 4 digits also search phones
        {"5558888", {"INV-2401"}},   // phone key, not the walk-in phone
        {"888", {}},                 // 3 digits do not search phones
        {"50%", {"INV-2401"}},       // % matches itself only
        {"_B", {"INV-0003"}},        // _ matches itself only
        {"lea 1234", {"INV-0050"}},
        {"LEA-1234", {"INV-0050"}},
        {"lea1234", {"INV-0050"}},
        {"LEA-12", {}},  // a part of a registration finds nothing
        {"sana", {"INV-0003"}},
    };
    // Each case runs against the same four invoices, and a failure prints the search text.
    for (const auto& [q, expected] : cases) EXPECT_EQ(numbers(list({{"q", q}})), expected) << q;
}

TEST_F(InvoiceList, deleted_rows_only_for_an_admin_who_asks) {
    add_invoice({.no = "INV-1"});
    auto gone = add_invoice({.no = "INV-2"});
    exec("UPDATE invoices SET deleted_at = '2026-10-09T09:00:00.000Z' WHERE id = " + std::to_string(gone));

    // A deleted row stays hidden until asked for, even from a user who may see it.
    EXPECT_EQ(numbers(list()), (std::vector<std::string>{"INV-1"}));
    auto with_deleted = list({{"includeDeleted", true}});
    ASSERT_EQ(numbers(with_deleted), (std::vector<std::string>{"INV-2", "INV-1"}));
    EXPECT_TRUE(with_deleted["rows"][0]["deleted"].get<bool>());

    // The manager's request succeeds and the wish for deleted rows is passed over without an
    // error.
    sign_in_as(Role::manager);
    EXPECT_EQ(numbers(list({{"includeDeleted", true}})), (std::vector<std::string>{"INV-1"}));
}

TEST_F(InvoiceList, filters_and_paging) {
    auto ali = add_customer("Ali");
    // Numbers 1 and 2 belong to Ali and 3 to 5 to nobody. The November invoice lies outside the
    // default range, so the totals below are 5, or 6 once the end date is moved to 30 November.
    for (int i = 1; i <= 5; ++i)
        add_invoice({.no = "INV-" + std::to_string(i), .customer = i <= 2 ? std::optional(ali) : std::nullopt});
    add_invoice({.no = "INV-NOV", .date = "2026-11-01"});

    // Legend: filter changes, numbers on the page, total.
    struct Case {
        Json changes;
        std::vector<std::string> rows;
        std::int64_t total;
    };
    // Newest first the list runs 5, 4, 3, 2, 1, so an offset of 1 with a limit of 2 gives INV-4
    // and INV-3 with a total of 5. A limit of 0 or -3 is raised to 1 and an offset of -5 becomes
    // 0, while null means the default. A range that ends before it starts finds nothing and is no
    // error.
    const std::vector<Case> cases = {
        {{{"customerId", ali}}, {"INV-2", "INV-1"}, 2},
        {{{"customerId", 9999}}, {}, 0},
        {{{"limit", 2}, {"offset", 1}}, {"INV-4", "INV-3"}, 5},
        {{{"limit", 0}}, {"INV-5"}, 5},
        {{{"limit", -3}, {"offset", -5}}, {"INV-5"}, 5},
        {{{"limit", nullptr}, {"offset", nullptr}}, {"INV-5", "INV-4", "INV-3", "INV-2", "INV-1"}, 5},
        {{{"dateFrom", "2026-10-31"}, {"dateTo", "2026-10-01"}}, {}, 0},
        {{{"dateTo", "2026-11-30"}, {"limit", 1}}, {"INV-NOV"}, 6},
    };
    for (const auto& c : cases) {
        auto page = list(c.changes);
        EXPECT_EQ(numbers(page), c.rows) << c.changes.dump();
        EXPECT_EQ(page["total"], c.total) << c.changes.dump();
    }
}

TEST_F(InvoiceList, a_limit_above_the_largest_page_is_clamped) {
    // 1005 rows are more than the largest page, so a limit of 5000 is cut to 1000. The same rows
    // show that 200 come back when no limit is given.
    for (int i = 0; i < 1005; ++i) add_invoice({.no = "INV-" + std::to_string(i)});
    EXPECT_EQ(list({{"limit", 5000}})["rows"].size(), 1000u);
    EXPECT_EQ(list()["rows"].size(), 200u);
}

}  // namespace
}  // namespace tdm::testing
