// What stock on hand is worth at cost, and the stock list with each row's worth.
// REQUIRES: connection locked (valued_stock_list).
#pragma once

#include <cstdint>

#include "core/page.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/stock/stock.h"

namespace tdm::stock {

// qty × cost rounded half away from zero; 0 for stock at or below zero. "errors.amountTooLarge"
// past the int64 range.
Result<std::int64_t> stock_value_paisa(std::int64_t qty_milli, std::int64_t cost_paisa);

// repo::list_stock's page with every row's value.
Result<Page<repo::StockRow>> valued_stock_list(db::Db& db, const repo::StockFilter& filter);

}  // namespace tdm::stock
