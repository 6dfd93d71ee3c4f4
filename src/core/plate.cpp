/*
 * Rewrites a typed plate in passes: plate_characters reduces it to capitals, digits and dashes,
 * parts_of cuts it at the dashes, and split_letters_digits adds a break where none was typed.
 * normalize_reg_no then builds both texts from the same parts, so they differ in dashes alone.
 */
#include "core/plate.h"

#include <vector>

#include "util/text.h"

namespace tdm::plate {

namespace {

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_separator(char c) { return c == ' ' || c == '-' || c == '.' || c == '/' || c == '_'; }

// Upper-cased ASCII letters and digits, with "-" for each separator; everything else (tabs,
// punctuation, accented and non-Latin characters) vanishes without leaving a gap.
std::string plate_characters(std::string_view trimmed) {
    std::string out;
    for (char c : trimmed) {
        if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char>(c - 'a' + 'A'));
        } else if (is_letter(c) || is_digit(c)) {
            out.push_back(c);
        } else if (is_separator(c)) {
            out.push_back('-');
        }
    }
    return out;
}

// Empty parts are skipped, so doubled, leading or trailing dashes leave no trace: "LEA--1234-"
// gives "LEA" and "1234".
std::vector<std::string> parts_of(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('-', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// "LEA1234" is written "LEA-1234"; a piece that is not letters-then-digits stays whole.
std::vector<std::string> split_letters_digits(const std::string& piece) {
    std::size_t letters = 0;
    while (letters < piece.size() && is_letter(piece[letters])) ++letters;
    if (letters == 0 || letters == piece.size()) return {piece};
    for (std::size_t i = letters; i < piece.size(); ++i) {
        // A letter after the first digit, as in "AB12C", keeps the piece whole.
        if (!is_digit(piece[i])) return {piece};
    }
    return {piece.substr(0, letters), piece.substr(letters)};
}

}  // namespace

RegNo normalize_reg_no(std::string_view text) {
    auto parts = parts_of(plate_characters(text::trim(text)));
    // Only an undivided plate is split; "LEA12-34" keeps the break it was typed with. The key is
    // the same either way.
    if (parts.size() == 1) parts = split_letters_digits(parts.front());
    RegNo out;
    for (const auto& part : parts) {
        if (!out.reg_no.empty()) out.reg_no.push_back('-');
        out.reg_no += part;
        out.vehicle_key += part;
    }
    return out;
}

}  // namespace tdm::plate
