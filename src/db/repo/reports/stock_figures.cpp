/*
 * Reads the shop's stock figures from their single stored row and treats a missing row as a
 * database error, not as zeros.
 */
#include "db/repo/reports/stock_figures.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kStored =
    "SELECT low_stock, below_zero, value_paisa, value_exact FROM stock_figures WHERE id = 1";

}  // namespace

Result<StockFigures> stock_figures(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kStored));
    if (!TRY(st.step())) return AppError::database("the stored stock figures are missing");
    db::RowReader r(st);
    StockFigures figures;
    figures.lowStock = r.integer();
    figures.belowZero = r.integer();
    const std::int64_t value = r.integer();
    // The value column is read in either case to keep the reader in column order, but is passed on
    // only when value_exact is 1; otherwise valuePaisa stays empty.
    if (r.integer() == 1) figures.valuePaisa = value;
    TRY(r.done("stock_figures"));
    return figures;
}

}  // namespace tdm::repo
