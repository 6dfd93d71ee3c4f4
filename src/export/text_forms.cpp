/*
 * Writes amounts, quantities, percentages and dates as plain export text. export_cell_text chooses
 * a form by the column's kind; numbers then go through split, which cuts the integer into sign,
 * whole part and padded fraction, and joined, which puts them together. The arithmetic stays in
 * integers, so no digit is lost to rounding. Dates are only rearranged, and text that lacks the
 * expected shape passes through untouched.
 */
#include "export/text_forms.h"

#include <vector>

namespace tdm::exports {

namespace {

// The sign, the whole part and `digits` digits of the fraction of `value` / 10^digits; the
// magnitude is taken unsigned so that the most negative value has one too.
struct Split {
    bool negative;
    std::uint64_t whole;
    std::string fraction;  // exactly `digits` digits
};

// `scale` must be 10^`digits`: the remainder then has at most `digits` digits and the padding
// length cannot wrap below zero. With -5, 100 and 2 the magnitude is 5, the whole part 0 and the
// fraction "05".
Split split(std::int64_t value, std::uint64_t scale, std::size_t digits) {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string fraction = std::to_string(magnitude % scale);
    fraction.insert(0, digits - fraction.size(), '0');
    return {negative, magnitude / scale, fraction};
}

// The sign comes from the flag because a whole part of 0 cannot carry it: -5 paisa must read
// "-0.05".
std::string joined(const Split& s, std::string_view fraction) {
    std::string text = s.negative ? "-" : "";
    text += std::to_string(s.whole);
    if (!fraction.empty()) {
        text += '.';
        text += fraction;
    }
    return text;
}

// Empty parts are kept, so "2026--1" gives three parts and a text without a dash gives one.
std::vector<std::string_view> split_at_dashes(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        const auto dash = text.find('-', from);
        parts.push_back(text.substr(from, dash == std::string_view::npos ? std::string_view::npos : dash - from));
        if (dash == std::string_view::npos) return parts;
        from = dash + 1;
    }
}

// A byte that continues a multi-byte UTF-8 character.
bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string paisa_text(std::int64_t paisa) {
    const Split s = split(paisa, 100, 2);
    return joined(s, s.fraction == "00" ? "" : s.fraction);
}

std::string milli_text(std::int64_t milli) {
    const Split s = split(milli, 1000, 3);
    // A view into `s`, shortened in place: 1500 leaves "5" of "500", and 2000 leaves nothing, so
    // joined drops the point too.
    std::string_view fraction = s.fraction;
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    return joined(s, fraction);
}

std::string regional_date_text(std::string_view date, std::string_view format) {
    constexpr std::size_t kDateBytes = 10;
    if (date.size() < kDateBytes) return std::string(date);
    // A character cut in two at the tenth byte means the text is no date.
    if (date.size() > kDateBytes && continuation_byte(date[kDateBytes])) return std::string(date);
    const auto parts = split_at_dashes(date.substr(0, kDateBytes));
    if (parts.size() != 3 || parts[0].size() != 4) return std::string(date);
    const std::string year(parts[0]), month(parts[1]), day(parts[2]);
    if (format == "DD/MM/YYYY") return day + "/" + month + "/" + year;
    if (format == "MM/DD/YYYY") return month + "/" + day + "/" + year;
    if (format == "YYYY-MM-DD") return year + "-" + month + "-" + day;
    return day + "-" + month + "-" + year;
}

std::string export_cell_text(const report_table::Cell& cell, report_table::ColKind kind, std::string_view date_format) {
    using report_table::ColKind;
    if (cell.value) {
        switch (kind) {
            case ColKind::money: return paisa_text(*cell.value);
            case ColKind::qty: return milli_text(*cell.value);
            case ColKind::percent: {
                // Percentages are held in hundredths of a percent and keep both decimals even when
                // zero: 1200 gives "12.00%".
                const Split s = split(*cell.value, 100, 2);
                return joined(s, s.fraction) + "%";
            }
            default: return std::to_string(*cell.value);
        }
    }
    if (!cell.text) return {};
    if (kind == ColKind::date) return regional_date_text(*cell.text, date_format);
    return *cell.text;
}

}  // namespace tdm::exports
