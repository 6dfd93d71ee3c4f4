// The one checked way a store reads a result row: columns in order, each read once.
//
// Invariants:
//  1. A NULL where a value is required marks the row as faulty instead of passing on a 0 or "".
//  2. done() answers a database error when any required column was NULL, or when the columns read
//     are not exactly the columns the statement returns (a query and its reader that drift apart
//     fail at once, never as shifted values). Checked builds stop at the read past the last
//     column itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "util/invariant_check.h"

namespace tdm::db {

class RowReader {
public:
    explicit RowReader(const Stmt& stmt) : stmt_(stmt) {}

    std::int64_t integer();
    std::string text();
    bool flag() { return integer() != 0; }
    double real();
    Blob blob();
    std::optional<std::int64_t> opt_integer() { return stmt_.get_opt_int(take()); }
    std::optional<std::string> opt_text() { return stmt_.get_opt_text(take()); }
    std::optional<Blob> opt_blob() { return stmt_.get_opt_blob(take()); }

    // `what` names the row's table or query in the error.
    Result<void> done(const char* what) const;

private:
    int take() {
        TDM_ASSERT(next_ < stmt_.column_count(), "a row read past its last column");
        return next_++;
    }
    int take_required();

    const Stmt& stmt_;
    int next_ = 0;
    bool null_found_ = false;
};

// Every row's one column, each row checked as RowReader checks it: for statements that answer a
// list of ids or names.
Result<std::vector<std::int64_t>> integer_column(Stmt& stmt, const char* what);
Result<std::vector<std::string>> text_column(Stmt& stmt, const char* what);

// Reads the current row with `read`, then checks it was read whole (`what` names the row's table
// or query in the error).
template <typename Read>
auto read_whole_row(const Stmt& stmt, Read read, const char* what)
    -> Result<decltype(read(std::declval<RowReader&>()))> {
    RowReader r(stmt);
    auto row = read(r);
    TRY(r.done(what));
    return row;
}

}  // namespace tdm::db
