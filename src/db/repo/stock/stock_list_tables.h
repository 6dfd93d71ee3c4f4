// A page of the stock list read straight from the tables: the variants of the page and the
// total, the same rows in the same order as list_stock gives from the kept order and sums
// (db/search/stock_list_order.h, db/search/stock_totals.h). It answers the first pages while the kept
// order is still being read, so that the first stock list after start does not wait for an
// order of the whole catalogue.
//
// Without a filter the count is the stored one (the stock figures' listed count) and the page is
// walked in name order on an index of the lowered names, and a low-stock page is read from the products with a reorder
// point alone (their own index), so neither passes over every variant. Other filters read the
// variants in slices of their ids, on connections of their own at once where the
// database has a file and no transaction is open (db/search/side_connection.h), else one after
// another on the caller's connection; each slice keeps only its first offset + limit variants in
// list order, so no slice sorts more than a page's worth.
// REQUIRES: connection locked.
#pragma once

#include <cstdint>
#include <vector>

#include "core/page.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/stock/stock.h"

namespace tdm::repo {

struct StockPageIds {
    std::int64_t total = 0;
    std::vector<std::int64_t> variant_ids;  // the page, in list order
};

// Beyond this offset + limit a page is left to the kept order, which is quicker for it. A page of
// the whole list is walked on the index of names at about 5 us a row, so it is read from the
// tables deeper down: 20,000 rows in cost 0.1 s, where waiting for the order of a million
// variants cost 2.5 s.
inline constexpr std::int64_t kMostRowsFromTables = 2000;
inline constexpr std::int64_t kMostRowsWalked = 20'000;

// The deepest offset + limit at which a page of `filter` is read from the tables.
std::int64_t most_rows_from_tables(const StockFilter& filter);

Result<StockPageIds> stock_page_from_tables(db::Db& db, const StockFilter& filter, const Paging& paging);

}  // namespace tdm::repo
