// Line sums per product: every product a line was added for has its entry (also one whose sums
// stay zero), and none other, whether its id sits in the indexed slots or past them.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>

#include "db/repo/reports/per_product_sums.h"

namespace tdm::testing {
namespace {

using repo::LineSums;
using repo::PerProductSums;

std::map<std::int64_t, std::int64_t> sales_of(const PerProductSums& sums) {
    std::map<std::int64_t, std::int64_t> seen;
    sums.for_each([&](std::int64_t product, const LineSums& line) { seen[product] += line.sales; });
    return seen;
}

TEST(PerProductSums, holds_an_entry_for_each_product_added_and_none_other) {
    constexpr auto far = PerProductSums::kMostSlots;
    PerProductSums sums;
    struct Line {
        std::int64_t product;
        std::int64_t sales;
    };
    for (const auto& line : {Line{5, 100}, Line{0, 7}, Line{5, 50}, Line{3, 0}, Line{far, 9}, Line{far - 1, 4},
                             Line{-2, 11}, Line{far + 70'000'000'000, 1}}) {
        sums.at(line.product).sales += line.sales;
    }
    const std::map<std::int64_t, std::int64_t>
        expected{{-2, 11}, {0, 7}, {3, 0}, {5, 150}, {far - 1, 4}, {far, 9}, {far + 70'000'000'000, 1}};
    EXPECT_EQ(sales_of(sums), expected);
    EXPECT_EQ(sums.size(), expected.size());
    for (const auto& [product, sales] : expected) {
        SCOPED_TRACE(product);
        ASSERT_NE(sums.find(product), nullptr);
        EXPECT_EQ(sums.find(product)->sales, sales);
    }
    // Slots below the largest id added, and ids past it, have no entry.
    for (std::int64_t product : std::initializer_list<std::int64_t>{1, 4, 6, 1000, far - 2, far + 1, -1}) {
        SCOPED_TRACE(product);
        EXPECT_EQ(sums.find(product), nullptr);
    }
}

}  // namespace
}  // namespace tdm::testing
