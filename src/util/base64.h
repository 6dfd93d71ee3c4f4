// Standard Base64 (RFC 4648, "=" padding, no line breaks), strict on reading: the length must be
// a multiple of 4, no white space inside, and the unused bits of the last symbol must be zero.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tdm::base64 {

std::string encode(const std::vector<unsigned char>& bytes);
std::optional<std::vector<unsigned char>> decode(std::string_view text);

}  // namespace tdm::base64
