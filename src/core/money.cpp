/*
 * Reads typed amounts into scaled integers and does exact integer arithmetic on them. parse_paisa
 * strips label, sign and trailing marks, then leaves the bare number to parse_fixed, which gathers
 * its digits through accumulate. Products are formed in 128 bits and rounded by round_div;
 * mul_div_round asserts that the result fits, while its checked counterpart returns an error the
 * caller must handle. allocate_proportionally truncates each share first and then hands out the
 * units lost by that.
 */
#include "core/money.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "util/invariant_check.h"
#include "util/text.h"

namespace tdm::money {

namespace {

// Held in 128 bits so that a value already past the int64 range can still be compared with it.
constexpr __int128 kMax = std::numeric_limits<std::int64_t>::max();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Appends decimal digits to `value`; false when a character is not a digit or the value passes
// the int64 range.
bool accumulate(__int128& value, std::string_view digits) {
    for (char c : digits) {
        if (!is_digit(c)) return false;
        value = value * 10 + (c - '0');
        // Tested after each digit: the value never exceeds kMax before the next step, so ten times
        // it plus 9 stays far inside 128 bits however long the text is.
        if (value > kMax) return false;
    }
    return true;
}

// Marks go wherever they stand and group sizes are not checked, so "1,25,000" and "125,000" both
// give "125000".
std::string remove_group_marks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',' || text[i] == ' ') continue;
        // U+00A0 no-break space in UTF-8.
        if (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            // The mark is two bytes long; without this step its second byte would be pushed as a
            // stray character.
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

// At scale 2 "12.5" splits into "12" and "5", the fraction is padded to "50", and the digits 1250
// are the result. One side of the point may be empty (".5" is 50, "7." is 700), but not both.
std::optional<std::int64_t> parse_fixed(std::string_view text, int scale) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    auto point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    // Surplus fraction digits are refused, not rounded: "1.005" has no value at scale 2.
    if (fraction.size() > static_cast<std::size_t>(scale)) return std::nullopt;

    __int128 value = 0;
    if (!accumulate(value, whole)) return std::nullopt;
    std::string padded(fraction);
    padded.resize(static_cast<std::size_t>(scale), '0');
    if (!std::all_of(padded.begin(), padded.end(), is_digit)) return std::nullopt;
    // Scaling the whole part is the same as appending the padded fraction's digits.
    if (!accumulate(value, padded)) return std::nullopt;
    auto result = static_cast<std::int64_t>(value);
    // The digits were gathered without their sign and are at most kMax, so the negation cannot
    // overflow.
    return negative ? -result : result;
}

// "Rs. 1,250.50" loses its label, then its comma, and "1250.50" becomes 125050. In "-Rs 500" the
// leading minus is remembered here and applied at the end.
std::optional<std::int64_t> parse_paisa(std::string_view input) {
    std::string text = text::trim(input);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text = text::trim(std::string_view(text).substr(1));
    }
    auto first_digit = std::find_if(text.begin(), text.end(), is_digit);
    if (first_digit == text.end()) return std::nullopt;

    std::string label = text::trim(std::string_view(text.data(), first_digit - text.begin()));
    // A bare point or minus belongs to the number and stays for parse_fixed: dropping the point of
    // ".50" would turn 50 paisa into 5000.
    if (label != "" && label != "-" && label != "." && label != "-.") {
        // A currency label ("Rs.", "PKR", "Rs -") goes; a minus at its end turns the sign.
        while (!label.empty() && label.back() == '.') label.pop_back();
        label = text::trim(label);
        if (!label.empty() && label.back() == '-') negative = !negative;
        if (label.find(',') != std::string::npos) return std::nullopt;
        text.erase(text.begin(), first_digit);
    }
    // Trailing words and marks ("/-", " only", a currency name) go.
    auto last = text.find_last_of("0123456789.");
    // A digit was found above, so `last` is a real position. Only the tail is cut: "500x2" keeps
    // its "x" and parse_fixed refuses it.
    text.erase(last + 1);

    auto value = parse_fixed(remove_group_marks(text), 2);
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
}

// The division truncates toward zero, then moves one away when twice the remainder reaches the
// denominator: 7/2 gives 3 remainder 1 and becomes 4, while 7/3 stays 2.
__int128 round_div(__int128 numerator, __int128 denominator) {
    TDM_ASSERT(denominator != 0, "a division by zero");
    __int128 quotient = numerator / denominator;
    __int128 remainder = numerator % denominator;
    __int128 twice = remainder < 0 ? -remainder * 2 : remainder * 2;
    __int128 magnitude = denominator < 0 ? -denominator : denominator;
    // The direction comes from the operands because the truncated quotient may be 0 and carry no
    // sign: -1/2 must become -1.
    if (twice >= magnitude) quotient += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
    return quotient;
}

std::int64_t mul_div_round(std::int64_t a, std::int64_t b, std::int64_t d) {
    TDM_ASSERT(d != 0, "a division by zero");
    // One factor is widened before multiplying; otherwise the product would be formed in 64 bits
    // and could overflow. A price of 1999 times 1500 milli-units over 1000 is 2998.5, rounded to
    // 2999.
    const __int128 result = round_div(static_cast<__int128>(a) * b, d);
    TDM_ASSERT(result >= std::numeric_limits<std::int64_t>::min() && result <= kMax,
               "an unchecked product past the int64 range (checked_mul_div_round refuses it)");
    return static_cast<std::int64_t>(result);
}

Result<std::int64_t> checked_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return AppError::validation(kAmountTooLarge);
    return sum;
}

Result<std::int64_t> checked_sub(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) return AppError::validation(kAmountTooLarge);
    return difference;
}

Result<std::int64_t> checked_narrow(__int128 value) {
    // The range is tested before the cast, which would silently drop the high bits.
    if (value > kMax || value < std::numeric_limits<std::int64_t>::min()) return AppError::validation(kAmountTooLarge);
    return static_cast<std::int64_t>(value);
}

Result<std::int64_t> checked_mul_div_round(std::int64_t a, std::int64_t b, std::int64_t d) {
    TDM_ASSERT(d != 0, "a division by zero");
    // Both factors are below 2^63, so their product fits in 128 bits.
    return checked_narrow(round_div(static_cast<__int128>(a) * b, d));
}

std::vector<std::int64_t> allocate_proportionally(std::int64_t total, const std::vector<std::int64_t>& weights) {
    const std::size_t n = weights.size();
    std::vector<std::int64_t> shares(n, 0);
    if (n == 0) return shares;

    __int128 weight_sum = 0;
    for (auto w : weights) weight_sum += w >= 1 ? w : 0;
    // Returning here also keeps the division by weight_sum below from meeting zero.
    if (weight_sum == 0) {
        shares.back() = total;
        return shares;
    }

    std::vector<__int128> remainders(n, 0);
    __int128 allotted = 0;
    for (std::size_t i = 0; i < n; ++i) {
        __int128 w = weights[i] >= 1 ? weights[i] : 0;
        // Both factors fit in 64 bits, so the product fits in 128. As w is at most weight_sum, the
        // share is no larger in size than `total` and the cast below loses nothing.
        __int128 product = w * total;
        __int128 share = product / weight_sum;
        remainders[i] = product - share * weight_sum;
        shares[i] = static_cast<std::int64_t>(share);
        allotted += share;
    }
    __int128 leftover = static_cast<__int128>(total) - allotted;

    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps equal remainders in list order, so the result is repeatable: 100 over
    // weights 1, 1, 1 gives 33 each with 1 left over, and the first entry gets it (34, 33, 33).
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
    const int step = leftover > 0 ? 1 : -1;
    for (std::size_t i : order) {
        // Each truncation loses less than one unit, so the leftover is smaller than n and one pass
        // uses it up.
        if (leftover == 0) break;
        shares[i] += step;
        leftover -= step;
    }
    return shares;
}

// Codes that differ only in case, blanks or punctuation get the same key, and a text without ASCII
// letters or digits gives an empty one.
std::string normalize_code(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char>(c - 'a' + 'A'));
        } else if ((c >= 'A' && c <= 'Z') || is_digit(c)) {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace tdm::money
