// How a call's JSON arguments reach a command: the refusal texts, whole numbers, missing and null
// arguments, extra keys, and exact name matching.
#include <gtest/gtest.h>

#include <stdexcept>

#include "commands/command_table.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

// Sends each row of one table through the fixture's `run` and compares the reply with the refusal
// text the row expects, then inspects the command table itself. All rows share one shop within a
// single test, so a call that decodes may still fail later for a reason of its own, and the loop
// only asks whether it was refused. The two table tests need no shop: one reads the built table,
// the other gives the name check a small table of its own.
class ArgumentDecoding : public ShopFixture {};

// Legend: command, arguments, expected refusal text ("" = not refused by decoding).
struct DecodeCase {
    const char* command;
    // Kept as text and parsed per row, so 2.0 reaches the decoder as a floating point number and
    // is refused although it is whole.
    const char* args;
    // Matched as a prefix of the reply: the `save_money` row stops after the colon and leaves the
    // rest of the message open.
    const char* refusal;
};

const DecodeCase kCases[] = {
    {"get_invoice", "{}", "invalid args `id` for command `get_invoice`: command get_invoice missing required key id"},
    {"get_invoice", R"({"id": "12"})",
     "invalid args `id` for command `get_invoice`: invalid type: string \"12\", expected i64"},
    {"get_invoice", R"({"id": 12.5})",
     "invalid args `id` for command `get_invoice`: invalid type: floating point `12.5`, expected i64"},
    {"get_invoice", R"({"id": 2.0})",
     "invalid args `id` for command `get_invoice`: invalid type: floating point `2.0`, expected i64"},
    {"get_invoice", R"({"id": null})", "invalid args `id` for command `get_invoice`: invalid type: null, expected i64"},
    {"get_invoice", R"({"id": 12})", ""},
    {"get_invoice", "[12]", "invalid args `id` for command `get_invoice`: command get_invoice missing required key id"},
    {"visit_summary", R"({"customerId": 3})", ""},
    {"visit_summary", R"({"customerId": 3, "vehicleId": null})", ""},
    {"visit_summary", R"({"customerId": 3, "vehicleId": "x"})",
     "invalid args `vehicleId` for command `visit_summary`: invalid type: string \"x\", expected i64"},
    {"sales_targets", R"({"year": 3000000000})",
     "invalid args `year` for command `sales_targets`: invalid value: integer `3000000000`, expected i32"},
    {"sales_targets", R"({"year": 2026})", ""},
    {"save_money", R"({"kind": 5})", "invalid args `kind` for command `save_money`: "},
    {"app_status", R"({"unexpected": 1})", ""},
    {"save_sales_targets", R"({"staffId": 1, "year": 2026, "targetsPaisa": [1, 2.5]})",
     "invalid args `targetsPaisa` for command `save_sales_targets`: invalid type: floating point `2.5`, expected i64"},
    {"List_users", "{}", "Command List_users not found"},
    {"app_statu", "{}", "Command app_statu not found"},
    {"app_statuss", "{}", "Command app_statuss not found"},
    {" app_status", "{}", "Command  app_status not found"},
    {"", "{}", "Command  not found"},
};

TEST_F(ArgumentDecoding, refusals_follow_the_wire_rules) {
    for (const auto& c : kCases) {
        auto reply = run(c.command, Json::parse(c.args));
        std::string expected = c.refusal;
        if (expected.empty()) {
            EXPECT_NE(reply.outcome, commands::Outcome::refused) << c.command << " " << c.args << " -> " << reply.body;
        } else {
            // Stops the test here, because the next line reads the body as a string and an error
            // reply carries an object.
            ASSERT_EQ(reply.outcome, commands::Outcome::refused) << c.command << " " << c.args;
            EXPECT_EQ(reply.body.get<std::string>().substr(0, expected.size()), expected) << c.args;
        }
    }
}

TEST(CommandTable, holds_every_command_once_in_order) {
    // Which commands there are is held by the wire's snapshot; their order, by the table's own.
    const auto& table = commands::command_table();
    // Must end the test on failure: front() and back() on an empty table are undefined.
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.front().name, "app_status");
    EXPECT_EQ(table.back().name, "save_regional_settings");
    for (const auto& e : table) {
        EXPECT_GE(e.name.size(), 5u) << e.name;
        EXPECT_LE(e.name.size(), 23u) << e.name;
        // An equality, so it fails both when another command stops taking state and when one of
        // these two starts to.
        EXPECT_EQ(e.takes_state, e.name != "industry_catalog" && e.name != "print_window") << e.name;
    }
}

TEST(CommandTable, a_repeated_name_is_refused_when_the_table_is_built) {
    std::vector<commands::CommandEntry> entries(2);
    entries[0].name = "list_units";
    entries[1].name = "list_units";
    EXPECT_THROW(commands::check_command_names(entries), std::logic_error);
    // Only the name changes, so the throw above came from the repeat and not from the fields left
    // unset. The names are not in alphabetical order, and that is accepted.
    entries[1].name = "list_all_units";
    EXPECT_NO_THROW(commands::check_command_names(entries));
}

}  // namespace
}  // namespace tdm::testing
