/*
 * Reads a CREATE TABLE text once from left to right, taking whole words and stepping over
 * everything else with skip_token. A word that is CHECK in any letter case must lead, past spaces
 * and comments, to a parenthesis, whose contents are copied out. The scan for the closing
 * parenthesis steps with skip_token too, so both scans agree on what is quoted or commented.
 */
#include "db/check/check_clauses.h"

#include <cctype>

namespace tdm::db {

namespace {

// Digits, underscore and dollar count, so price_check or check2 is one longer word and not the
// keyword.
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The position just past the quoted text, comment or single character that starts at `at`.
std::size_t skip_token(std::string_view sql, std::size_t at) {
    const char c = sql[at];
    // An end that is missing gives the end of the text, so a scan over unclosed text still
    // finishes.
    auto past = [&](std::string_view end, std::size_t from) {
        const auto found = sql.find(end, from);
        return found == std::string_view::npos ? sql.size() : found + end.size();
    };
    switch (c) {
        case '\'':
        case '"':
        case '`': {
            // A doubled quote stands for itself, so the text ends at the first quote not doubled.
            std::size_t i = at + 1;
            while (i < sql.size()) {
                if (sql[i] == c) {
                    // In 'it''s' the quotes at 3 and 4 are passed as a pair, and the one at 6 ends
                    // the text, giving 7.
                    if (i + 1 < sql.size() && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    return i + 1;
                }
                ++i;
            }
            return sql.size();
        }
        case '[': return past("]", at + 1);
        case '-': return at + 1 < sql.size() && sql[at + 1] == '-' ? past("\n", at + 2) : at + 1;
        case '/': return at + 1 < sql.size() && sql[at + 1] == '*' ? past("*/", at + 2) : at + 1;
        default: return at + 1;
    }
}

bool is_space_or_comment(std::string_view sql, std::size_t at) {
    const char c = sql[at];
    if (std::isspace(static_cast<unsigned char>(c))) return true;
    return at + 1 < sql.size() && ((c == '-' && sql[at + 1] == '-') || (c == '/' && sql[at + 1] == '*'));
}

// The parenthesised expression opening at `open`, without its outer parentheses, and the position
// past it; nothing when the parentheses never close.
std::optional<std::pair<std::string, std::size_t>> parenthesised(std::string_view sql, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < sql.size(); i = skip_token(sql, i)) {
        if (sql[i] == '(') ++depth;
        // For (a IN (1, 2)) the depth runs 1, 2, 1, 0 and the result is a IN (1, 2). The scan must
        // start on an opening parenthesis.
        if (sql[i] == ')' && --depth == 0) return std::pair{std::string(sql.substr(open + 1, i - open - 1)), i + 1};
    }
    return std::nullopt;
}

bool is_check_keyword(std::string_view word) {
    if (word.size() != 5) return false;
    for (std::size_t i = 0; i < 5; ++i) {
        if (std::toupper(static_cast<unsigned char>(word[i])) != "CHECK"[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> check_clauses(std::string_view create_table) {
    std::vector<std::string> clauses;
    std::size_t i = 0;
    while (i < create_table.size()) {
        if (!is_word_char(create_table[i])) {
            i = skip_token(create_table, i);
            continue;
        }
        std::size_t end = i;
        while (end < create_table.size() && is_word_char(create_table[end])) ++end;
        const bool check = is_check_keyword(create_table.substr(i, end - i));
        i = end;
        if (!check) continue;
        while (i < create_table.size() && is_space_or_comment(create_table, i)) {
            i = std::isspace(static_cast<unsigned char>(create_table[i])) ? i + 1 : skip_token(create_table, i);
        }
        // One unreadable CHECK gives up the clauses already found, so a partial list is never
        // returned as complete.
        if (i >= create_table.size() || create_table[i] != '(') return std::nullopt;
        auto expression = parenthesised(create_table, i);
        if (!expression) return std::nullopt;
        clauses.push_back(std::move(expression->first));
        // Resumes past the closing parenthesis, so the expression's own words are not searched for
        // CHECK.
        i = expression->second;
    }
    return clauses;
}

}  // namespace tdm::db
