/*
 * Divides a text's words between a full-text match and LIKE patterns by one shared length limit,
 * so once a long word is present each word lands on exactly one side.
 */
#include "db/search/search_words.h"

#include "core/text_checks.h"
#include "util/joined.h"
#include "util/text.h"

namespace tdm::repo {

std::vector<std::string> full_text_words(std::string_view text) {
    std::vector<std::string> words;
    for (auto& word : text::split_words(text)) {
        if (text::char_count(word) >= kShortWord) words.push_back(std::move(word));
    }
    return words;
}

std::optional<std::string> fts_match_query(std::string_view text) {
    std::vector<std::string> phrases;
    for (const auto& word : full_text_words(text)) {
        std::string phrase = "\"";
        for (char c : word) {
            // A word a"b becomes "a""b", so its own quote does not end the phrase early.
            if (c == '"') phrase.push_back('"');
            phrase.push_back(c);
        }
        phrase.push_back('"');
        phrases.push_back(std::move(phrase));
    }
    if (phrases.empty()) return std::nullopt;
    return joined(phrases, " AND ");
}

std::vector<std::string> search_words(std::string_view text) {
    std::vector<std::string> patterns;
    // Short words count only beside a longer one: "ab brake" gives a pattern for "ab", while "ab
    // cd" gives none.
    if (!fts_match_query(text)) return patterns;
    for (const auto& word : text::split_words(text)) {
        if (text::char_count(word) < kShortWord) patterns.push_back(escape_like(word));
    }
    return patterns;
}

}  // namespace tdm::repo
