/*
 * Steps a counter through the columns of one result row and remembers a NULL met in a required one
 * until done() reports it; the list helpers do this for one-column statements.
 */
#include "db/row_reader.h"

namespace tdm::db {

// The getters still read a NULL column, so their values count only once done() succeeds.
int RowReader::take_required() {
    const int col = take();
    if (stmt_.is_null(col)) null_found_ = true;
    return col;
}

std::int64_t RowReader::integer() { return stmt_.get_int(take_required()); }

std::string RowReader::text() { return stmt_.get_text(take_required()); }

double RowReader::real() { return stmt_.get_double(take_required()); }

Blob RowReader::blob() { return stmt_.get_blob(take_required()); }

// With three columns selected and two read, the error says "read 2 of 3 columns"; a NULL is
// reported first.
Result<void> RowReader::done(const char* what) const {
    if (null_found_) return AppError::database(std::string("unexpected NULL in ") + what);
    if (next_ != stmt_.column_count()) {
        return AppError::database(std::string("read ") + std::to_string(next_) + " of " +
                                  std::to_string(stmt_.column_count()) + " columns of " + what);
    }
    return ok();
}

Result<std::vector<std::int64_t>> integer_column(Stmt& stmt, const char* what) {
    std::vector<std::int64_t> out;
    while (TRY(stmt.step())) {
        // A new reader for each row starts again at column 0 with no NULL noted.
        RowReader r(stmt);
        out.push_back(r.integer());
        TRY(r.done(what));
    }
    return out;
}

Result<std::vector<std::string>> text_column(Stmt& stmt, const char* what) {
    std::vector<std::string> out;
    while (TRY(stmt.step())) {
        RowReader r(stmt);
        out.push_back(r.text());
        TRY(r.done(what));
    }
    return out;
}

}  // namespace tdm::db
