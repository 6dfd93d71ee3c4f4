/*
 * Finds the highest sequence number stored in a numbered table.
 */
#include "db/repo/numbering.h"

#include <string_view>

#include "db/contracts.h"

namespace tdm::repo {

namespace {

// Each table has its own literal query because SQL cannot bind a table name as a parameter.
std::string_view largest_seq_sql(NumberedTable table) {
    switch (table) {
        case NumberedTable::invoices: return "SELECT COALESCE(MAX(seq), 0) FROM invoices";
        case NumberedTable::returns: return "SELECT COALESCE(MAX(seq), 0) FROM returns";
        case NumberedTable::supplier_returns: return "SELECT COALESCE(MAX(seq), 0) FROM supplier_returns";
        case NumberedTable::purchase_orders: return "SELECT COALESCE(MAX(seq), 0) FROM purchase_orders";
        case NumberedTable::job_cards: return "SELECT COALESCE(MAX(seq), 0) FROM job_cards";
        case NumberedTable::stock_transfers: return "SELECT COALESCE(MAX(seq), 0) FROM stock_transfers";
    }
    return "SELECT COALESCE(MAX(seq), 0) FROM invoices";
}

}  // namespace

// Takes the maximum over the whole table, so gaps do not matter: 1, 2 and 5 give 5, and an empty
// table gives 0.
Result<std::int64_t> largest_stored_seq(db::Db& db, NumberedTable table) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(largest_seq_sql(table))).value_or(0);
}

}  // namespace tdm::repo
