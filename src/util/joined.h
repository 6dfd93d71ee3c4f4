// Pieces of text joined by a separator, as statements and full-text queries are put together from
// their parts; an empty piece is left out, so a part that does not apply needs no separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tdm {

inline std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

}  // namespace tdm
