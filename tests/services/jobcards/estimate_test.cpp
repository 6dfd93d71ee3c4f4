// The money of a job card: part lines rounded half away from zero, labour added unchanged, and
// totals past 64 bits refused instead of wrapped.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "services/jobcards/estimate.h"

namespace tdm::jobcards {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(JobCardEstimate, part_lines_round_half_away_from_zero) {
    // Legend: quantity in milli-units, price per unit, expected line worth.
    struct Case {
        std::int64_t qty;
        std::int64_t price;
        std::int64_t expected;
    } cases[] = {
        {1500, 333, 500},  // 499.5
        {1499, 333, 499},  // 499.167
        {333, 1, 0},       // 0.333
        {2500, 0, 0},
        {1000, 250000, 250000},
        // The product alone is past 64 bits; the 128-bit intermediate keeps the exact result.
        {kMax / 1000 * 1000, 1000, kMax / 1000 * 1000},
    };
    for (const auto& c : cases) {
        auto total = part_line_total(c.qty, c.price);
        ASSERT_TRUE(total) << c.qty << " x " << c.price;
        EXPECT_EQ(*total, c.expected) << c.qty << " x " << c.price;
    }
}

TEST(JobCardEstimate, labour_adds_its_amount_and_hours_price_nothing) {
    const std::vector<repo::JobPart> parts = {{1, 1500, 333, ""}, {2, 333, 1, ""}};
    const std::vector<repo::JobLabour> labour = {{"Tune-up", std::nullopt, 999'000'000, 150'000},
                                                 {"Wash", std::nullopt, 0, 0}};
    EXPECT_EQ(*job_parts_total(parts), 500);
    EXPECT_EQ(*job_estimate(parts, labour), 150'500);
    EXPECT_EQ(*job_estimate({}, {}), 0);
}

TEST(JobCardEstimate, totals_that_do_not_fit_are_refused) {
    const repo::JobPart huge{1, kMax, kMax, ""};
    const repo::JobPart big{1, 1000, kMax, ""};
    const repo::JobLabour one{"Tune-up", std::nullopt, 0, 1};
    const repo::JobLabour most{"Tune-up", std::nullopt, 0, kMax};
    // Legend: parts, labour.
    struct Case {
        const char* name;
        std::vector<repo::JobPart> parts;
        std::vector<repo::JobLabour> labour;
    } cases[] = {
        {"one line past 64 bits", {huge}, {}},
        {"two lines that fit alone", {big, big}, {}},
        {"parts plus labour", {big}, {one}},
        {"labour alone", {}, {most, one}},
    };
    for (const auto& c : cases) {
        auto total = job_estimate(c.parts, c.labour);
        ASSERT_FALSE(total) << c.name;
        EXPECT_EQ(total.error().detail(), "errors.amountTooLarge") << c.name;
    }
    EXPECT_EQ(*job_estimate({big}, {}), kMax);
}

}  // namespace
}  // namespace tdm::jobcards
