// Whole-number money helpers: typed amounts read straight into integers, exact rounding and the
// split of an amount over weights.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "core/money.h"

namespace tdm::money {
namespace {

// Runs tables of inputs through the money helpers and compares the results with exact integers, so
// no floating-point tolerance is involved. This constant marks a refused input in the parsing and
// checked arithmetic tables: the parsers answer with an empty optional, the checked functions with
// an error. The rounding, splitting and code tests have no refusals and compare plain values.
constexpr std::optional<std::int64_t> kNone = std::nullopt;

// The scale is the number of decimals kept: "1.5" is 1500 at scale 3, while "12.5" is 1250 at
// scale 2. Further decimals are refused rather than rounded, as with "1.234" at scale 2. Digits
// may be absent on one side of the point but not on both.
TEST(ParseFixed, reads_plain_decimals_and_refuses_the_rest) {
    // Legend: text, scale, expected value (none = refused).
    struct Case {
        const char* text;
        int scale;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"12.5", 2, 1250},
        {"-0.07", 2, -7},
        {".5", 2, 50},
        {"5.", 2, 500},
        {"0", 2, 0},
        {"92233720368547758.07", 2, 9223372036854775807},
        {"-92233720368547758.07", 2, -9223372036854775807},
        {"92233720368547758.08", 2, kNone},
        {"1.234", 2, kNone},
        {"", 2, kNone},
        {".", 2, kNone},
        {"-", 2, kNone},
        {"+5", 2, kNone},
        {" 5", 2, kNone},
        {"1,000", 2, kNone},
        {"1.2.3", 2, kNone},
        {"--5", 2, kNone},
        {"1.5", 3, 1500},
        {"0.001", 3, 1},
        {"0.0001", 3, kNone},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_fixed(c.text, c.scale), c.expected) << '"' << c.text << '"';
}

// Commas and spaces between digits are dropped, so "5,00" is 500 rupees, not 5. Brackets do not
// make an amount negative, and two minus signs cancel out.
TEST(ParsePaisa, reads_money_as_people_type_it) {
    // Legend: text, expected paisa (none = not money).
    struct Case {
        // The entry with a no-break space is split into two literals because a hex escape takes in
        // every hex digit after it; joined up, 250 would become part of \xA0.
        const char* text;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"1,250", 125000},
        {"Rs. 1,250.50", 125050},
        {"PKR 1,000.00", 100000},
        {"1 250", 125000},
        {"1\xC2\xA0"
         "250",
         125000},
        {"500/-", 50000},
        {"5,00", 50000},
        {".5", 50},
        {"-Rs 500", -50000},
        {"Rs -500", -50000},
        {"Rs.-500", -50000},
        {"--500", 50000},
        {"(500)", 50000},
        {"  750 only ", 75000},
        {"1.234", kNone},
        {"abc", kNone},
        {"", kNone},
        {"-", kNone},
        {"Rs,500", kNone},
        {"12abc34", kNone},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_paisa(c.text), c.expected) << '"' << c.text << '"';
}

// The sign of the result follows both factors: -5 x 1 / 2 is -2.5 and gives -3, while -5 x -1 / 2
// gives 3. Only halves and above move outward, so 4 / 3 stays 1 and 5 / 3 becomes 2.
TEST(Rounding, halves_go_away_from_zero) {
    // Legend: a, b, d, expected a x b / d.
    struct Case {
        std::int64_t a, b, d, expected;
    } cases[] = {
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {-5, -1, 2, 3},
        {4, 1, 3, 1},
        {5, 1, 3, 2},
        {-4, 1, 3, -1},
        {0, 7, 3, 0},
        // 1,999.99 a unit times 1.5 units: 299998.5 paisa rounds to 299999.
        {199999, 1500, 1000, 299999},
        // The product passes 64 bits; the quotient does not.
        {9'000'000'000'000'000'000, 1000, 1000, 9'000'000'000'000'000'000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mul_div_round(c.a, c.b, c.d), c.expected) << c.a << " x " << c.b << " / " << c.d;
    }
}

TEST(CheckedArithmetic, results_past_64_bits_are_refused_never_wrapped) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // Chosen so that a wrapped result would look believable: four times this is 2^64 + 1000, which
    // 64-bit arithmetic would turn into 1000 paisa.
    constexpr std::int64_t kPrice = (std::int64_t{1} << 62) + 250;
    // Legend: name, result, expected value (none = refused).
    struct Case {
        const char* name;
        // Filled in while the table is built, so the calls have all run before the loop compares
        // anything.
        Result<std::int64_t> result;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"add at the top", checked_add(kMax - 1, 1), kMax},
        {"add past the top", checked_add(kMax, 1), kNone},
        {"add past the bottom", checked_add(kMin, -1), kNone},
        {"subtract to the bottom", checked_sub(kMin + 1, 1), kMin},
        {"subtract past the bottom", checked_sub(kMin, 1), kNone},
        {"subtract past the top", checked_sub(0, kMin), kNone},
        {"2^62 + 250 paisa times 4", checked_mul_div_round(4000, kPrice, 1000), kNone},
        {"2^62 + 250 paisa times 1", checked_mul_div_round(1000, kPrice, 1000), kPrice},
        {"a product past 64 bits whose quotient fits", checked_mul_div_round(kMax, 1000, 1000), kMax},
        // (2^64 - 1) / 2 is 2^63 - 0.5, which rounds away from zero to 2^63.
        {"a half rounded away past the top", checked_mul_div_round(65535, 281479271743489, 2), kNone},
        {"negative past the bottom", checked_mul_div_round(kMin, 2, 1), kNone},
        {"narrow the top", checked_narrow(static_cast<__int128>(kMax)), kMax},
        {"narrow one past the top", checked_narrow(static_cast<__int128>(kMax) + 1), kNone},
        {"narrow one past the bottom", checked_narrow(static_cast<__int128>(kMin) - 1), kNone},
    };
    for (const auto& c : cases) {
        if (c.expected) {
            // ASSERT leaves the test on failure, so the value below is read only from a result
            // that holds one.
            ASSERT_TRUE(c.result) << c.name;
            EXPECT_EQ(*c.result, *c.expected) << c.name;
        } else {
            ASSERT_FALSE(c.result) << c.name;
            // Sums, products and narrowing share this one error key, whichever end of the range
            // was passed.
            EXPECT_EQ(c.result.error().detail(), "errors.amountTooLarge") << c.name;
        }
    }
}

// Splitting 100 over three equal weights gives 33 each, and the odd 1 goes to the first. Splitting
// 10 over 0, 1, 2 gives 3.33 and 6.67, and the spare 1 goes to the larger fraction: 3 and 7. A
// negative weight counts as 0, and when no weight is positive the last share takes the whole
// total. With no weights the result is empty, so nothing is shared out.
TEST(AllocateProportionally, shares_add_up_to_the_total) {
    // Legend: total, weights, expected shares.
    struct Case {
        std::int64_t total;
        std::vector<std::int64_t> weights;
        std::vector<std::int64_t> expected;
    } cases[] = {
        {100, {1, 1, 1}, {34, 33, 33}},
        {10, {0, 1, 2}, {0, 3, 7}},
        {5, {0, 0, 0}, {0, 0, 5}},
        {7, {-5, 0}, {0, 7}},
        {100, {3}, {100}},
        {100, {}, {}},
        {-10, {1, 1, 1}, {-4, -3, -3}},
        {-10, {0, 1, 2}, {-1, -3, -6}},
        {0, {5, 7}, {0, 0}},
        // Weights near the 64-bit limit: the products need 128 bits.
        {9'000'000'000'000'000'000,
         {9'000'000'000'000'000'000, 9'000'000'000'000'000'000},
         {4'500'000'000'000'000'000, 4'500'000'000'000'000'000}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(allocate_proportionally(c.total, c.weights), c.expected) << "total " << c.total;
    }
}

// Spellings that differ only in case, spaces or punctuation end up as the same code. A text with
// nothing to keep gives an empty string, not an error, so callers must expect one.
TEST(NormalizeCode, keeps_ascii_letters_and_digits_upper_cased) {
    EXPECT_EQ(normalize_code("ab-12 cd"), "AB12CD");
    EXPECT_EQ(normalize_code("-./ ,"), "");
    // An accented letter and Arabic-Indic digits are dropped.
    EXPECT_EQ(normalize_code("caf\xC3\xA9 \xD9\xA1\xD9\xA2 9"), "CAF9");
}

}  // namespace
}  // namespace tdm::money
