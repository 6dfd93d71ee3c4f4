// Ids handed to a statement as one bound text, "[1,2,3]", which it reads with json_each: one
// statement for a list of any length, where a placeholder each would be limited in number.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tdm::repo {

inline std::string json_id_list(std::span<const std::int64_t> ids) {
    std::string list = "[";
    for (std::int64_t id : ids) {
        if (list.size() > 1) list += ',';
        list += std::to_string(id);
    }
    list += ']';
    return list;
}

}  // namespace tdm::repo
