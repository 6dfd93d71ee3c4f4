/*
 * Reduces a typed phone to its digits and decides from them whether it is a Pakistani mobile. In
 * PK mode normalize_phone tries the mended number from pakistani_candidate; anything not accepted
 * as a mobile goes to phone_as_typed with its digits unmended. clean_phone_field checks the length
 * first and returns the text without the key.
 */
#include "core/phone.h"

#include <unicode/utf8.h>

#include "core/text_checks.h"
#include "util/text.h"

namespace tdm::phone {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The national form of the digits of a phone typed in a Pakistani shop: a country prefix
// "0092" or "92" (before a mobile's "3") and a missing leading "0" are mended.
std::string pakistani_candidate(const std::string& d) {
    // "00923001234567" becomes "03001234567". The length is not checked here; normalize_phone does
    // that.
    if (d.size() >= 4 && starts_with(d, "0092")) return "0" + d.substr(4);
    if (d.size() < 2) return d;
    // Twelve digits without the "3" are left alone, as they are no mobile.
    if (d.size() == 12 && starts_with(d, "92")) return d[2] == '3' ? "0" + d.substr(2) : d;
    if (d.size() == 10 && d[0] == '3') return "0" + d;
    return d;
}

}  // namespace

bool is_pk_country(std::string_view code) {
    return code.size() == 2 && (code[0] == 'P' || code[0] == 'p') && (code[1] == 'K' || code[1] == 'k');
}

std::string digits_only(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9') out.push_back(c);
    }
    return out;
}

NormalizedPhone phone_as_typed(std::string_view trimmed, std::string digits) {
    std::string joined;
    for (const auto& word : text::split_words(trimmed)) {
        if (!joined.empty()) joined.push_back(' ');
        joined += word;
    }
    return {std::move(joined), std::move(digits), false};
}

NormalizedPhone normalize_phone(std::string_view text, bool pk) {
    std::string trimmed = text::trim(text);
    std::string digits = digits_only(trimmed);
    if (pk) {
        std::string candidate = pakistani_candidate(digits);
        // A candidate that fails this test is discarded whole: "00924212345678" was mended to
        // "04212345678", yet its key keeps the typed digits.
        if (candidate.size() == 11 && starts_with(candidate, "03")) return {candidate, candidate, true};
    }
    return phone_as_typed(trimmed, std::move(digits));
}

Result<std::string> clean_phone_field(std::string_view text, bool pk) {
    std::string trimmed = TRY(require_max_len(text, text_limits::kPhone));
    return normalize_phone(trimmed, pk).phone;
}

std::string format_cnic(std::string_view text, bool pk) {
    std::string digits = digits_only(text);
    // The groups are 5, 7 and 1 digits long; the last one starts at index 12.
    if (pk && digits.size() == 13) return digits.substr(0, 5) + "-" + digits.substr(5, 7) + "-" + digits.substr(12);
    return text::trim(text);
}

}  // namespace tdm::phone
