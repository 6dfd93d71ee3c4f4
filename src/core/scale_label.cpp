/*
 * Decoding trims prefix and code, tests the shape, then cuts what follows the prefix into item
 * code and value; a separate step turns that value into the quantity sold.
 */
#include "core/scale_label.h"

#include <algorithm>

#include "core/money.h"
#include "util/invariant_check.h"
#include "util/text.h"

namespace tdm {

namespace {

// Ten digits reach 9,999,999,999, and even times 1000 that stays within int64.
constexpr std::int64_t kMostDigits = 10;

bool all_ascii_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::size_t digit_count(std::int64_t stored) {
    // A stored 0 becomes 1 and 12 becomes 10, so neither part of a label is empty or too long for
    // decimal_value.
    return static_cast<std::size_t>(std::clamp<std::int64_t>(stored, 1, kMostDigits));
}

// REQUIRES: digits only, at most kMostDigits of them (fits in int64).
std::int64_t decimal_value(std::string_view digits) {
    TDM_ASSERT(all_ascii_digits(digits) && digits.size() <= kMostDigits,
               "a label number that is not at most ten digits");
    std::int64_t value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::optional<ScaleLabel> decode_scale_label(std::string_view code, const ScaleLayout& layout) {
    const std::string prefix = text::trim(layout.prefix);
    const std::string scanned = text::trim(code);
    if (prefix.empty() || prefix.size() > scanned.size()) return std::nullopt;
    if (scanned.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    // The prefix is tested as well, so a prefix holding a letter matches no label.
    if (!all_ascii_digits(scanned)) return std::nullopt;

    const std::size_t item_digits = digit_count(layout.itemDigits);
    const std::size_t value_digits = digit_count(layout.valueDigits);
    const std::string_view rest = std::string_view(scanned).substr(prefix.size());
    if (rest.size() < item_digits + value_digits) return std::nullopt;

    // With prefix "21" and 5 + 5 digits, "2112345006507" gives item "12345" and value 650; the
    // last 7 is left over.
    ScaleLabel label{std::string(rest.substr(0, item_digits)), decimal_value(rest.substr(item_digits, value_digits))};
    if (label.value == 0) return std::nullopt;
    return label;
}

std::optional<std::int64_t> scale_qty_milli(ScaleValue kind, std::int64_t value, std::int64_t unit_price_paisa) {
    std::int64_t qty = value;
    if (kind == ScaleValue::price) {
        if (unit_price_paisa <= 0) return std::nullopt;
        // A price of 25000 paisa at 20000 per unit gives 1250 milli-units.
        qty = money::mul_div_round(value, 1000, unit_price_paisa);
    }
    // A price can round down to nothing: 1 paisa at 3000 per unit is 0.33 milli-units, hence 0.
    if (qty <= 0) return std::nullopt;
    return qty;
}

}  // namespace tdm
