// Line sums per key against a plain map: every key once, no key apart from the empty text, and the
// entries kept through the table's growth.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "services/reports/key_sums.h"

namespace tdm::testing {
namespace {

TEST(KeySums, add_up_as_a_map_does_through_growth) {
    reports::KeySums sums;
    std::map<std::optional<std::string>, repo::LineSums> expected;
    const auto add = [&](const std::optional<std::string>& key, std::int64_t sales) {
        sums[key].sales += sales;
        expected[key].sales += sales;
    };
    add(std::nullopt, 5);
    add("", 7);
    for (int n = 0; n < 3000; ++n) add("Product " + std::to_string(n % 1700), n);
    add(std::nullopt, 1);
    ASSERT_EQ(sums.size(), expected.size());
    std::map<std::optional<std::string>, repo::LineSums> seen;
    for (const auto& [key, line] : sums) {
        EXPECT_TRUE(seen.emplace(key, line).second) << key.value_or("(none)");
    }
    for (const auto& [key, line] : expected) EXPECT_EQ(seen.at(key).sales, line.sales) << key.value_or("(none)");
    // Entries stay in the order they were made.
    EXPECT_EQ(sums.begin()->first, std::nullopt);
    EXPECT_EQ(std::next(sums.begin())->first, std::optional<std::string>(""));
}

}  // namespace
}  // namespace tdm::testing
