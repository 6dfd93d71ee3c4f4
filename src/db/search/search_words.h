// How a search text is split for the full-text index: words of three characters or more are
// matched by the trigram index, shorter ones are tested as contains-patterns on the columns.
// Shared by the product and customer searches and by the lookups that place a product walk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tdm::repo {

// A word shorter than this (in characters) has no trigram to match.
inline constexpr std::size_t kShortWord = 3;

// The words the full-text index matches: those of three characters or more, in text order.
std::vector<std::string> full_text_words(std::string_view text);
// The full-text match of the words of at least 3 characters, each as a quoted phrase (inner
// quotes doubled), joined with " AND "; none when there is no such word.
std::optional<std::string> fts_match_query(std::string_view text);
// A contains-pattern (escape_like) per word shorter than 3 characters, in text order; empty when
// fts_match_query gives none for the same text.
std::vector<std::string> search_words(std::string_view text);

}  // namespace tdm::repo
