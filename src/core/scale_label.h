// Weighing-scale labels: a barcode printed by the shop's scale that holds, read from the left,
// the shop's prefix, the item code and a value (a weight in grams or a price in paisa); any
// digits after the value (a check digit) are ignored and not verified.
//
// A code that does not have the shop's layout is no error: the counter then treats it as an
// ordinary barcode, so decoding answers nothing rather than a refusal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tdm {

// The label layout as the retail settings store it; digit counts outside 1..10 are read as the
// nearer bound.
struct ScaleLayout {
    std::string_view prefix;
    std::int64_t itemDigits = 5;
    std::int64_t valueDigits = 5;
};

struct ScaleLabel {
    std::string itemCode;  // kept as text: its leading zeros are part of the product's code
    std::int64_t value = 0;
};

enum class ScaleValue { weight, price };

// The item code and value of a scanned code, or nothing when the code (trimmed) is not a label of
// this layout: no prefix set, a different prefix, any character that is not an ASCII digit,
// too few digits, or a value of 0.
std::optional<ScaleLabel> decode_scale_label(std::string_view code, const ScaleLayout& layout);

// The quantity a label sells, in milli-units of the item's unit: a weight in grams is taken as
// milli-units as it is; a price buys price x 1000 / unit price, rounded half away from zero.
// Nothing when the unit price of a price label is 0 or less or the quantity comes to 0 or less.
std::optional<std::int64_t> scale_qty_milli(ScaleValue kind, std::int64_t value, std::int64_t unit_price_paisa);

}  // namespace tdm
