#include "db/repo/reports/stock_figures.h"

#include <optional>

#include "db/repo/reports/reports.h"
#include "db/search/stock_list_order.h"
#include "db/search/stock_totals.h"

namespace tdm::repo {

namespace {

// The figures as last summed, with the generations of the list and sums they were summed from.
class KeptStockFigures : public db::RowCache {
public:
    // The list and sums mark their own stale rows; these figures follow their generations.
    void row_written(std::string_view, std::int64_t) override {}

    bool summed = false;
    std::uint64_t list_generation = 0;
    std::uint64_t totals_generation = 0;
    StockFigures figures;
};

StockFigures sum_figures(const std::vector<StockListEntry>& entries, const StockTotals& totals) {
    StockFigures f;
    for (const auto& e : entries) {
        const std::int64_t qty = totals.quantity(e.variant_id, std::nullopt);
        if (e.is_active) {
            if (e.reorder_point_milli > 0 && qty <= e.reorder_point_milli) ++f.lowStock;
            if (qty < 0) ++f.belowZero;
        }
        if (qty > 0 && !f.valueOverflowed &&
            __builtin_add_overflow(f.valuePaisa, round_milli(qty, e.cost_paisa), &f.valuePaisa)) {
            f.valueOverflowed = true;
        }
    }
    return f;
}

}  // namespace

Result<StockFigures> stock_figures(db::Db& db) {
    auto& list = db.row_cache<StockListOrder>();
    const auto& entries = *TRY(list.entries(db));
    auto& totals = db.row_cache<StockTotals>();
    TRY(totals.refresh(db));
    auto& kept = db.row_cache<KeptStockFigures>();
    if (!kept.summed || kept.list_generation != list.generation() || kept.totals_generation != totals.generation()) {
        kept.figures = sum_figures(entries, totals);
        kept.list_generation = list.generation();
        kept.totals_generation = totals.generation();
        kept.summed = true;
    }
    return kept.figures;
}

}  // namespace tdm::repo
