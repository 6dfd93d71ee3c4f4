// Weighing-scale labels: what the layout reads out of a scanned code, which codes are no label at
// all, and the quantity a weight or price label sells.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/scale_label.h"

namespace tdm {
namespace {

TEST(ScaleLabel, reads_the_item_code_and_value_of_codes_of_the_layout_and_nothing_of_others) {
    const ScaleLayout shop{"21", 5, 5};
    // Legend: scanned code, layout, item code and value expected (item "" = not a label).
    struct Case {
        std::string code;
        ScaleLayout layout;
        std::string item;
        std::int64_t value;
    } cases[] = {
        {"2100123012508", shop, "00123", 1250},      // last digit (a check digit) ignored
        {" \t2100123012508 ", shop, "00123", 1250},  // blanks around the code
        {"210012301250", shop, "00123", 1250},       // exactly prefix + 10 digits
        {"210012301250987", shop, "00123", 1250},    // any number of digits after the value
        {"21001230125", shop, "", 0},                // one digit short
        {"2200123012508", shop, "", 0},              // another prefix
        {"2100123 012508", shop, "", 0},             // a space inside
        {"210012301250X", shop, "", 0},              // a letter after the value part
        {"21001230125\xD9\xA8", shop, "", 0},        // an Arabic-Indic digit
        {"2100123000008", shop, "", 0},              // value 0
        {"2", shop, "", 0},                          // shorter than the prefix
        {"2100123012508", {"", 5, 5}, "", 0},        // no prefix: the shop has no scale labels
        {"2100123012508", {"  ", 5, 5}, "", 0},
        {"2100123012508", {" 21 ", 5, 5}, "00123", 1250},                     // the stored prefix is trimmed too
        {"912", {"9", 0, -3}, "1", 2},                                        // counts below 1 read as 1
        {"9000000000199999999997", {"9", 11, 12}, "0000000001", 9999999999},  // above 10 read as 10
    };
    for (const auto& c : cases) {
        auto label = decode_scale_label(c.code, c.layout);
        if (c.item.empty()) {
            EXPECT_FALSE(label) << c.code;
            continue;
        }
        ASSERT_TRUE(label) << c.code;
        EXPECT_EQ(label->itemCode, c.item) << c.code;
        EXPECT_EQ(label->value, c.value) << c.code;
    }
}

TEST(ScaleLabel, weight_is_milli_units_and_price_buys_rounded_half_away_from_zero) {
    // Legend: kind, value, unit price, quantity (none = the label sells nothing).
    struct Case {
        ScaleValue kind;
        std::int64_t value;
        std::int64_t unit_price;
        std::optional<std::int64_t> qty;
    } cases[] = {
        {ScaleValue::weight, 1250, 0, 1250},          // 1.25 kg; the price plays no part
        {ScaleValue::price, 1250, 50'000, 25},        // Rs 12.50 of an item at Rs 500 a kg
        {ScaleValue::price, 1250, 40'000, 31},        // 31.25 rounds down
        {ScaleValue::price, 1, 2'000, 1},             // exactly half a milli-unit rounds up
        {ScaleValue::price, 1, 2'001, std::nullopt},  // less than half rounds to 0
        {ScaleValue::price, 1250, 0, std::nullopt},
        {ScaleValue::price, 1250, -5, std::nullopt},
        {ScaleValue::price, 9'999'999'999, 1, 9'999'999'999'000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scale_qty_milli(c.kind, c.value, c.unit_price), c.qty) << c.value << " at " << c.unit_price;
    }
}

}  // namespace
}  // namespace tdm
