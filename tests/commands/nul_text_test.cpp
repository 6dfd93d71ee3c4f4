// Text holding a NUL character is refused at the commands, with the field's own key, and nothing
// of it is stored.
#include <gtest/gtest.h>

#include <string>

#include "services/invoice/invoice_shop.h"

namespace tdm::testing {
namespace {

using namespace std::string_literals;

// Sends text with a NUL in the middle, at the end or on its own to commands that save and commands
// that search, and expects an error key each time. The strings carry the s suffix because a plain
// character pointer would be cut at the NUL, and the command would never receive it.
class NulText : public InvoiceShop {};

TEST_F(NulText, a_nul_in_typed_text_is_refused_and_nothing_is_written) {
    // The labour line needs this module on, so that its refusal is about the description.
    set_module("services", true);
    const auto item = add_item("Oil", 1000);
    const Json labour = {{"kind", "service"},
                         {"qtyMilli", 1000},
                         {"unitPricePaisa", 1000},
                         {"lineDiscountPaisa", 0},
                         {"description", "Tune\0up"s}};
    // Wraps a draft invoice as save_invoice expects it; changes carries the header fields a case
    // wants to set.
    auto sale = [&](const Json& changes, const std::vector<Json>& lines) {
        return Json{{"draft", draft(lines, changes)}};
    };
    const std::vector<Json> oil{line(item, 1000)};
    // Legend: name, command, arguments, expected key.
    struct Case {
        const char* name;
        const char* command;
        // The phone literal below is split after \0 because an octal escape takes up to three
        // digits: unsplit, \012 would be read as a newline and no NUL would be left.
        Json args;
        const char* key;
    } cases[] = {
        {"payment type name",
         "save_payment_type",
         {{"id", nullptr}, {"name", "Easy\0Paisa"s}, {"isCash", false}, {"isActive", true}},
         "errors.nameRequired"},
        {"walk-in name", "save_invoice", sale({{"walkinName", "Ali\0"s}}, oil), "errors.tooLong"},
        {"walk-in phone", "save_invoice",
         sale({{"walkinPhone", "0300\0"
                               "1234567"s}},
              oil),
         "errors.tooLong"},
        {"bill notes", "save_invoice", sale({{"notes", "\0"s}}, oil), "errors.tooLong"},
        {"labour line", "save_invoice", sale(Json::object(), {labour}), "errors.labourLine"},
    };
    // Row counts of the tables these commands could add to, compared as one list after all the
    // cases have run.
    auto written = [&] {
        return std::vector<std::int64_t>{count("SELECT COUNT(*) FROM payment_types"),
                                         count("SELECT COUNT(*) FROM invoices"),
                                         count("SELECT COUNT(*) FROM audit_log")};
    };
    const auto before = written();
    for (const auto& c : cases) EXPECT_EQ(error_key(c.command, c.args), c.key) << c.name;
    EXPECT_EQ(written(), before);
}

TEST_F(NulText, a_nul_in_a_search_is_refused_as_typed_text_is) {
    const Json products = {{"q", "Oil\0"s}, {"includeInactive", false}, {"lowStock", false}};
    const Json customers = {{"q", "Ali\0Raza"s}, {"outstanding", false}, {"includeInactive", false}};
    // A NUL at the end and one in the middle get the same key.
    EXPECT_EQ(error_key("search_products", {{"filter", products}}), "errors.tooLong");
    EXPECT_EQ(error_key("search_customers", {{"filter", customers}}), "errors.tooLong");
}

}  // namespace
}  // namespace tdm::testing
