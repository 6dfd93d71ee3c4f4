// The checks of typed text shared by many commands. Each answers the cleaned value or the
// AppError to return; none of them logs. A text holding a NUL character is refused by each with
// its own key: C strings (printing, exports) would cut it short there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"
// The limits these checks are called with, at hand wherever the checks are.
#include "core/text_limits.h"

namespace tdm {

// True when `text` holds a NUL character.
bool contains_nul(std::string_view text);
// The trimmed text, or Validation with `key` when it is empty or longer than `max_chars`.
Result<std::string> require_text(std::string_view text, std::size_t max_chars, std::string_view key);
// The trimmed text, or "errors.tooLong" when longer than `max_chars`; an empty text passes.
Result<std::string> require_max_len(std::string_view text, std::size_t max_chars);
// 3 to 200 characters after trimming, else "errors.reasonRequired".
Result<std::string> require_reason(std::string_view text);
// A list's search text: "errors.tooLong" when it holds a NUL or is longer than
// text_limits::kSearchText characters after trimming, as any typed text too long to keep, rather
// than a database fault when the search runs it.
Result<void> require_search_text(std::string_view text);
// A "contains" pattern for "LIKE ? ESCAPE '\'".
std::string escape_like(std::string_view search);
// The text with every "%" and "_" removed: a short prefix search drops them rather than match them.
std::string strip_like_wildcards(std::string_view text);
// A stored business date that does not parse is an internal fault ("bad date").
Result<std::string> stored_date(std::string_view text);

}  // namespace tdm
