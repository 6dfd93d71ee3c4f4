// The field-length table: one wire name per limit, and the catalogue carries the whole table to
// the page in the table's order, so a text box and its check cannot disagree.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "commands/command_catalog.h"
#include "core/text_limits.h"

namespace tdm::testing {
namespace {

TEST(TextLimits, every_limit_has_one_usable_wire_name) {
    std::set<std::string_view> seen;
    for (const auto& entry : text_limits::kEntries) {
        EXPECT_TRUE(seen.insert(entry.name).second) << entry.name << " twice";
        ASSERT_FALSE(entry.name.empty());
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(entry.name[0]))) << entry.name;
        for (char c : entry.name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << entry.name;
        EXPECT_GT(entry.maxChars, 0u) << entry.name;
    }
}

TEST(TextLimits, the_catalogue_carries_the_table_in_order) {
    const Json limits = commands::describe_commands()["textLimits"];
    ASSERT_TRUE(limits.is_object());
    ASSERT_EQ(limits.size(), std::size(text_limits::kEntries));
    std::size_t at = 0;
    for (const auto& [name, chars] : limits.items()) {
        const auto& entry = text_limits::kEntries[at++];
        EXPECT_EQ(name, entry.name);
        EXPECT_EQ(chars.get<std::size_t>(), entry.maxChars) << name;
    }
    EXPECT_EQ(limits["customerName"], text_limits::kCustomerName);
}

}  // namespace
}  // namespace tdm::testing
