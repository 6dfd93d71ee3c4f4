// Unicode text rules, through ICU, used everywhere text is checked or keyed: trimming the
// White_Space characters, counting characters (code points, not bytes), full upper- and
// lower-casing ("ß" becomes "SS"); and the ASCII-only lower case SQLite compares with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tdm::text {

std::string trim(std::string_view text);
std::size_t char_count(std::string_view text);
bool is_white_space(char32_t c);
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
// "A".."Z" in lower case, every other byte as it is: how SQLite's NOCASE and LIKE fold letters.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string ascii_lower(std::string_view text);
// Equal once folded so: ASCII letters without regard to case, every other byte exactly.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// The pieces of the text between runs of Unicode white space.
std::vector<std::string> split_words(std::string_view text);

}  // namespace tdm::text
