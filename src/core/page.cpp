/*
 * Turns the optional limit and offset of a request into bounded values for a list query.
 */
#include "core/page.h"

#include <algorithm>

namespace tdm {

Paging clamp_paging(std::optional<std::int64_t> limit, std::optional<std::int64_t> offset, std::int64_t fallback,
                    std::int64_t largest) {
    // `fallback` is used unclamped; `largest` must be at least 1, because std::clamp needs ordered
    // bounds.
    std::int64_t l = limit ? std::clamp<std::int64_t>(*limit, 1, largest) : fallback;
    std::int64_t o = offset ? std::clamp<std::int64_t>(*offset, 0, kLargestOffset) : 0;
    return {l, o};
}

}  // namespace tdm
