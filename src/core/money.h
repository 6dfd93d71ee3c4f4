// Whole-number money and quantity helpers: reading typed amounts straight into integers, exact
// rounding in 128 bits, arithmetic that refuses instead of wrapping, splitting an amount over
// weights, and the comparison key of codes.
//
// Money is int64 paisa, quantities int64 milli-units, rates int64 basis points. Nothing here
// touches the database, holds state or uses floating point. Readers answer nothing for text they
// do not accept and leave the message to the caller; the checked arithmetic answers
// kAmountTooLarge for a result past the int64 range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tdm::money {

// The validation key of an amount or quantity whose result does not fit in 64 bits. Such a
// result is refused wherever money is added or multiplied, never wrapped.
inline constexpr const char* kAmountTooLarge = "errors.amountTooLarge";

// A plain decimal "[-]digits[.digits]" with at most `scale` fraction digits, as an integer
// scaled by 10^scale. Nothing is trimmed and "+" is refused; so is anything past the int64 range.
// Scale 2 reads rupees into paisa, scale 3 units into milli-units.
std::optional<std::int64_t> parse_fixed(std::string_view text, int scale);

// Money as people type it ("Rs. 1,250.50", "500/-", "-Rs 500") into paisa. A comma is always a
// group mark, never a decimal mark.
std::optional<std::int64_t> parse_paisa(std::string_view text);

// a + b and a - b, or kAmountTooLarge.
Result<std::int64_t> checked_add(std::int64_t a, std::int64_t b);
Result<std::int64_t> checked_sub(std::int64_t a, std::int64_t b);
// A 128-bit intermediate as int64, or kAmountTooLarge.
Result<std::int64_t> checked_narrow(__int128 value);
// mul_div_round, or kAmountTooLarge when the result does not fit. REQUIRES: d != 0.
Result<std::int64_t> checked_mul_div_round(std::int64_t a, std::int64_t b, std::int64_t d);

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
