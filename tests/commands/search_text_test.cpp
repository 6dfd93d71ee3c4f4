// Every list's search text gets an answer: one too long to search is refused with the key of an
// over-long typed text, never run into a database fault, whatever the list's other filters; one at
// the limit, in the shape that costs the statements most (many short words), is searched.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/text_limits.h"
#include "services/invoice/invoice_shop.h"

namespace tdm::testing {
namespace {

// Puts nine search texts through each of eighteen command and filter pairs and checks only whether
// the call is answered or refused, not which rows it finds. A table pairs a command with a
// function that wraps a text in that command's arguments, so the closing loops need not know any
// argument shape. The texts are sized from the shared limit: five must give errors.tooLong and
// four must come back ok. SetUp stocks the shop first, and the whole run shares that one shop.
class SearchText : public InvoiceShop {
protected:
    void SetUp() override {
        InvoiceShop::SetUp();
        set_module("job_cards", true);
        set_module("vehicles", true);
        // A row in each list the searches below read, so that their patterns are run.
        const auto oil = add_item("Oil 4L", 250000);
        // The statement has no WHERE, so it reaches only products that exist by now; it has to
        // stay after add_item.
        exec("UPDATE products SET reorder_point_milli = 5000");
        const auto customer = add_customer("Ali Raza");
        ok("save_invoice", {{"draft", draft({line(oil, 1000)}, {{"customerId", customer}})}});
        sql("INSERT INTO suppliers (uuid, company_name, created_at, updated_at) VALUES ('s1', 'Atlas', 'x', 'x')");
    }
};

// std::string(n, c) repeats a single byte, so units such as "ab " or a four-byte character need
// this. Zero times gives an empty string.
std::string repeated(const std::string& unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

TEST_F(SearchText, a_text_too_long_to_search_is_refused_in_every_list_and_one_at_the_limit_is_searched) {
    // export_due writes here once for each text at the limit, so a later run must be able to
    // replace the file an earlier one left.
    const std::string due_file = (dir.path() / "due.csv").string();
    const Json due_headers = Json::array({"a", "b", "c", "d", "e", "f", "g", "h"});
    // The extra filters are merged over the defaults: {"lowStock", true} replaces the false set
    // here, while {"categoryId", 1} adds a key the defaults leave out. An empty object leaves the
    // plain filter.
    const auto product_filter = [](const std::string& q, const Json& more) {
        Json f{{"q", q}, {"includeInactive", false}, {"lowStock", false}, {"quickSale", false}};
        f.update(more);
        return Json{{"filter", f}};
    };
    // Returned without its "filter" wrapper, because export_due puts headers and a path beside it.
    // Sharing it keeps the list and its export on the same filter.
    const auto due_filter = [](const std::string& q) {
        return Json{{"kind", "credit_due"},     {"dateTo", nullptr}, {"dateFrom", nullptr},
                    {"vehicleType", nullptr},   {"area", ""},        {"q", q},
                    {"includeDismissed", false}};
    };
    // Legend: the command, and its arguments around a search text.
    struct Case {
        const char* command;
        // The lambdas that use product_filter, due_filter, due_headers or due_file capture them by
        // reference, so those locals must be declared before the table and outlive it.
        std::function<Json(const std::string&)> args;
    };
    const std::vector<Case> cases = {
        {"search_products", [&](const std::string& q) { return product_filter(q, Json::object()); }},
        {"search_products",
         [&](const std::string& q) {
             return product_filter(q, {{"categoryId", 1}});
         }},
        {"search_products",
         [&](const std::string& q) {
             return product_filter(q, {{"kind", "stock"}});
         }},
        {"search_products",
         [&](const std::string& q) {
             return product_filter(q, {{"lowStock", true}});
         }},
        {"search_products",
         [&](const std::string& q) {
             return product_filter(q, {{"quickSale", true}});
         }},
        {"search_customers",
         [](const std::string& q) {
             return Json{{"filter",
                          {{"q", q},
                           {"kind", nullptr},
                           {"salesPersonId", nullptr},
                           {"outstanding", false},
                           {"dormantDays", nullptr},
                           {"today", nullptr},
                           {"includeInactive", false},
                           {"limit", nullptr},
                           {"offset", nullptr}}}};
         }},
        {"list_invoices",
         [](const std::string& q) {
             return Json{{"filter",
                          {{"dateFrom", "2026-01-01"},
                           {"dateTo", "2026-12-31"},
                           {"q", q},
                           {"customerId", nullptr},
                           {"includeDeleted", false},
                           {"limit", nullptr},
                           {"offset", nullptr}}}};
         }},
        {"stock_list",
         [](const std::string& q) {
             return Json{{"filter",
                          {{"q", q},
                           {"warehouseId", nullptr},
                           {"lowStock", false},
                           {"negative", false},
                           {"limit", nullptr},
                           {"offset", nullptr}}}};
         }},
        {"stock_list",
         [](const std::string& q) {
             // Differs from the case before it only in lowStock, so a failure in just one of the
             // two points at that filter.
             return Json{{"filter",
                          {{"q", q},
                           {"warehouseId", nullptr},
                           {"lowStock", true},
                           {"negative", false},
                           {"limit", nullptr},
                           {"offset", nullptr}}}};
         }},
        {"list_suppliers",
         [](const std::string& q) {
             return Json{{"q", q}, {"includeInactive", true}};
         }},
        {"list_coupons",
         [](const std::string& q) {
             return Json{{"q", q}, {"includeInactive", true}};
         }},
        {"list_money",
         [](const std::string& q) {
             // The kind stands beside the filter here, not inside it as in the product and due
             // lists.
             return Json{{"kind", "expense"},
                         {"filter",
                          {{"dateFrom", nullptr},
                           {"dateTo", nullptr},
                           {"categoryId", nullptr},
                           {"q", q},
                           {"limit", nullptr},
                           {"offset", nullptr}}}};
         }},
        {"list_purchase_orders",
         [](const std::string& q) {
             return Json{{"filter",
                          {{"q", q},
                           {"supplierId", nullptr},
                           {"status", nullptr},
                           {"dateFrom", nullptr},
                           {"dateTo", nullptr},
                           {"includeDeleted", false},
                           {"limit", nullptr},
                           {"offset", nullptr}}}};
         }},
        {"due_list",
         [&](const std::string& q) {
             return Json{{"filter", due_filter(q)}};
         }},
        {"export_due",
         [&](const std::string& q) {
             return Json{{"filter", due_filter(q)}, {"headers", due_headers}, {"path", due_file}};
         }},
        {"job_board",
         [](const std::string& q) {
             return Json{{"q", q}};
         }},
        {"warranty_lookup",
         [](const std::string& q) {
             return Json{{"q", q}};
         }},
        {"serial_lookup",
         [](const std::string& q) {
             return Json{{"q", q}};
         }},
    };
    // The boundary texts are built from this constant and follow it when it changes, provided it
    // stays even and at least 4. Were it 200, "a" with 100 times " a" would be 201 characters, one
    // too many. An odd limit would be halved downwards and that text would just fit.
    const std::size_t limit = text_limits::kSearchText;
    const std::string oil_drum = "\U0001F6E2";  // four bytes
    // No word of three characters (a prefix), one long word, short words beside a long one (a test
    // each), escaped wildcards, characters of four bytes.
    const std::vector<std::string> too_long = {repeated("ab ", 20'000), std::string(60'000, 'x'),
                                               "oil" + repeated(" a", 25'000), "a" + repeated(" a", limit / 2),
                                               repeated(oil_drum, limit + 1)};
    // With a limit of 200, "ab" and 99 times " a" make 200 characters, as do "oils" and 98 times "
    // a". The last text has as many characters as the limit but four times the bytes, so it passes
    // only if characters are counted.
    const std::vector<std::string> at_limit = {"ab" + repeated(" a", limit / 2 - 1),
                                               "oils" + repeated(" a", limit / 2 - 2), std::string(limit, '%'),
                                               repeated(oil_drum, limit)};
    for (const Case& c : cases) {
        for (const auto& q : too_long) {
            const auto args = c.args(q);
            EXPECT_EQ(error_key(c.command, args), "errors.tooLong") << c.command << ", " << q.size() << " bytes";
        }
        for (const auto& q : at_limit) {
            // The whole reply is kept, not just an error key, so that a failure can print its
            // body. Both parts are cut short because the texts are long; 20 bytes hold exactly
            // five of the four-byte characters, so the cut splits none.
            const auto reply = run(c.command, c.args(q));
            EXPECT_EQ(reply.outcome, commands::Outcome::ok)
                << c.command << " with " << q.substr(0, 20) << "...: " << reply.body.dump().substr(0, 300);
        }
    }
}

}  // namespace
}  // namespace tdm::testing
