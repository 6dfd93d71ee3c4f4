// The CHECK constraints of a table, read from its CREATE TABLE text as stored in the schema. The
// database checks run them as ordinary queries: SQLite's own check rebuilds every IN list of a
// constraint once per row, which on a grown shop makes it several times slower than the query.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tdm::db {

// The expression inside each CHECK ( ... ) of the statement, column and table constraints alike,
// in the order they stand; none for a table without any. Quoted names, string literals and
// comments are skipped over, so a "check" inside them is not taken. Nothing when a CHECK is not
// followed by a whole parenthesised expression.
std::optional<std::vector<std::string>> check_clauses(std::string_view create_table);

}  // namespace tdm::db
