// Whole-number money and quantity helpers: reading typed amounts straight into integers, exact
// rounding in 128 bits, splitting an amount over weights, and the comparison key of codes.
//
// Money is int64 paisa, quantities int64 milli-units, rates int64 basis points. Nothing here
// touches the database, holds state or uses floating point; nothing fails: readers answer
// nothing for text they do not accept and leave the message to the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tdm::money {

// A plain decimal "[-]digits[.digits]" with at most `scale` fraction digits, as an integer
// scaled by 10^scale. Nothing is trimmed and "+" is refused; so is anything past the int64 range.
// Scale 2 reads rupees into paisa, scale 3 units into milli-units.
std::optional<std::int64_t> parse_fixed(std::string_view text, int scale);

// Money as people type it ("Rs. 1,250.50", "500/-", "-Rs 500") into paisa. A comma is always a
// group mark, never a decimal mark.
std::optional<std::int64_t> parse_paisa(std::string_view text);

// numerator / denominator rounded half away from zero. REQUIRES: denominator != 0.
__int128 round_div(__int128 numerator, __int128 denominator);
// a x b / d, the product formed in 128 bits, rounded half away from zero (money times quantity:
// mul_div_round(price_paisa, qty_milli, 1000)). REQUIRES: d != 0 and the result fits in int64.
std::int64_t mul_div_round(std::int64_t a, std::int64_t b, std::int64_t d);

// Splits `total` over `weights` (a weight below 1 counts as 0) so that the shares add up to
// exactly `total`; the largest remainders receive the leftover units. All weights 0: the last
// entry takes the whole total. An empty list gives an empty list.
std::vector<std::int64_t> allocate_proportionally(std::int64_t total, const std::vector<std::int64_t>& weights);

// Only the ASCII letters and digits of `text`, letters upper-cased ("ab-12 cd" -> "AB12CD").
std::string normalize_code(std::string_view text);

}  // namespace tdm::money
