/*
 * Prices stock at cost, for one quantity or for each row of a stock list page.
 */
#include "services/stock/stock_value.h"

#include "core/money.h"
#include "db/contracts.h"

namespace tdm::stock {

Result<std::int64_t> stock_value_paisa(std::int64_t qty_milli, std::int64_t cost_paisa) {
    if (qty_milli <= 0) return std::int64_t{0};
    // Divides by 1000 because the quantity is in thousandths: 1500 at 250 paisa gives 375.
    return money::checked_mul_div_round(cost_paisa, qty_milli, 1000);
}

Result<Page<repo::StockRow>> valued_stock_list(db::Db& db, const repo::StockFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    auto page = TRY(repo::list_stock(db, filter));
    for (auto& row : page.rows) row.valuePaisa = TRY(stock_value_paisa(row.qtyMilli, row.costPaisa));
    return page;
}

}  // namespace tdm::stock
