// Code 128 barcodes for product labels, in code set B only, drawn as SVG text.
//
// A text encodes only when it is not empty and every byte is printable ASCII (32 to 126); one
// other byte (a tab, a byte of a non-ASCII letter) loses the whole symbol, nothing is replaced
// or dropped. Everything is counted in whole modules (the narrowest bar).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tdm::code128 {

inline constexpr int kStartB = 104;
inline constexpr int kStop = 106;
inline constexpr int kQuietModules = 10;
inline constexpr int kHeightModules = 40;

// Start B, each byte minus 32, the check value, Stop; nothing when the text cannot be encoded.
std::optional<std::vector<int>> code128_values(std::string_view text);

// The element widths of one symbol value, bar first: six for 0 to 105, seven for Stop.
// REQUIRES: 0 <= value <= 106.
std::string_view code128_pattern(int value);

// The symbol as one SVG element (no XML declaration, no white space) whose viewBox is the module
// grid with a quiet zone of 10 modules each side, 40 high; nothing when the text cannot be encoded.
std::optional<std::string> code128_svg(std::string_view text);

}  // namespace tdm::code128
