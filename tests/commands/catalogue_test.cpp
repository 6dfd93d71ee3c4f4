// The catalogue: every command in order with its argument keys, and a closed set of types, each
// with the documentation its declaration gives.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "commands/command_catalog.h"
#include "core/record.h"

namespace tdm::testing {
namespace {

// Checks how record documentation reaches the type registry, and that the command catalogue names
// no type it does not describe. The first test registers one small record and reads its JSON back;
// the second gathers the names of all described types, then takes apart every argument, result and
// field type and looks each word up among them.
struct Sample {
    std::int64_t count = 0;
    std::optional<std::string> note;
};
// `note` is left undocumented on purpose of the test below, which expects empty docs for it.
TDM_DOCS(Sample, "A sample record.", {"count", "How many.\nNever negative."})
TDM_RECORD(Sample, count, note)

TEST(Catalogue, records_carry_their_docs_as_stored_comments) {
    command_catalog::TypeRegistry registry;
    wire::describe<Sample>(registry);
    auto types = registry.to_json();
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0]["docs"], " A sample record.");
    EXPECT_EQ(types[0]["fields"][0]["docs"], " How many.\n Never negative.");
    EXPECT_EQ(types[0]["fields"][1]["docs"], "");
    EXPECT_EQ(types[0]["fields"][1]["type"], "String?");
}

TEST(Catalogue, is_closed_over_the_types_it_names) {
    auto catalogue = commands::describe_commands();
    // With no commands the argument and result checks below would pass without testing anything.
    ASSERT_FALSE(catalogue["commands"].empty());
    std::set<std::string> named;
    for (const auto& t : catalogue["types"]) named.insert(t["name"].get<std::string>());
    auto check = [&](std::string type, const std::string& where) {
        // Strip list, nullable and generic marks down to the names used.
        for (char& c : type) {
            // "Page<Sale>[]?" becomes the words "Page" and "Sale".
            if (c == '?' || c == '[' || c == ']' || c == '<' || c == '>' || c == ',') c = ' ';
        }
        std::istringstream words(type);
        std::string word;
        static const std::set<std::string> kBuiltIn = {"i64", "i32", "bool", "String", "null", "unknown", "T"};
        while (words >> word) {
            // Words that start with a digit are no type names.
            if (std::isdigit(static_cast<unsigned char>(word[0])) || kBuiltIn.count(word)) continue;
            EXPECT_TRUE(named.count(word)) << word << " in " << where;
        }
    };
    for (const auto& c : catalogue["commands"]) {
        for (const auto& a : c["args"]) check(a["type"], c["name"].get<std::string>());
        check(c["result"], c["name"].get<std::string>());
    }
    for (const auto& t : catalogue["types"]) {
        for (const auto& f : t.value("fields", Json::array())) check(f["type"], t["name"].get<std::string>());
    }
}

}  // namespace
}  // namespace tdm::testing
