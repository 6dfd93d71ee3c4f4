// The CHECK constraints read from a table's stored CREATE TABLE text, which the database checks
// run as queries of their own.
#include <gtest/gtest.h>

#include "db/check/check_clauses.h"

namespace tdm::testing {
namespace {

using Clauses = std::optional<std::vector<std::string>>;

TEST(CheckClauses, every_constraint_is_read_and_nothing_inside_quotes_or_comments) {
    // Clauses are expected in the order of the text, without their outer parentheses. In CHECK (s
    // <> ')''') the quoted parenthesis must not close the clause and the doubled quote must not
    // end the string. The column name rechecked must not be taken for the keyword.
    const struct {
        const char* sql;
        // An empty list means the table has no constraint; nullopt means the text could not be
        // read, as with a parenthesis left open or none after CHECK.
        Clauses clauses;
    } cases[] = {
        {"CREATE TABLE t (a INTEGER)", std::vector<std::string>{}},
        {"CREATE TABLE t (kind TEXT NOT NULL CHECK (kind IN ('a', 'b')), n INTEGER, CHECK (n >= 0))",
         std::vector<std::string>{"kind IN ('a', 'b')", "n >= 0"}},
        {"create table t (n int constraint positive check(n > 0 AND (n < 10 OR n = 99)))",
         std::vector<std::string>{"n > 0 AND (n < 10 OR n = 99)"}},
        {"CREATE TABLE t (s TEXT DEFAULT 'check (x)' CHECK (s <> ')'''), \"check\" INT, [check] INT, `check` INT)",
         std::vector<std::string>{"s <> ')'''"}},
        {"CREATE TABLE t (n INT -- CHECK (n > 1)\n /* CHECK (n > 2) */ CHECK /* why */ (n > 3))",
         std::vector<std::string>{"n > 3"}},
        {"CREATE TABLE t (n INT, rechecked INT CHECK (rechecked IN (0, 1)))",
         std::vector<std::string>{"rechecked IN (0, 1)"}},
        {"CREATE TABLE t (n INT CHECK (n > (0)", std::nullopt},
        {"CREATE TABLE t (n INT CHECK n > 0)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(db::check_clauses(c.sql), c.clauses);
    }
}

}  // namespace
}  // namespace tdm::testing
