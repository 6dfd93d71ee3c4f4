/*
 * Works out order quantities for the repository's reorder candidates and turns the finished rows
 * into CSV records. The rows keep the candidates' order throughout. The header and the records are
 * built apart, so their columns must be changed together.
 */
#include "services/stock/reorder.h"

#include <limits>

#include "db/contracts.h"
#include "export/text_forms.h"

namespace tdm::stock {

namespace {

constexpr __int128 kOneUnit = 1000;

}  // namespace

// With a point of 5000 and stock of 2500, 2 * 5000 - 2500 = 7500, which becomes 8000 for whole
// units. Negative stock raises the order by the amount owed. The sum is taken in 128 bits because
// doubling the point could overflow 64.
std::int64_t suggested_order_milli(std::int64_t reorder_point_milli, std::int64_t stock_milli, bool fractional) {
    constexpr __int128 kMost = std::numeric_limits<std::int64_t>::max() / kOneUnit * kOneUnit;
    __int128 x = 2 * static_cast<__int128>(reorder_point_milli) - stock_milli;
    // Also makes x positive, which the round-up division below depends on.
    if (x < kOneUnit) x = kOneUnit;
    if (!fractional) x = (x + kOneUnit - 1) / kOneUnit * kOneUnit;
    return static_cast<std::int64_t>(x < kMost ? x : kMost);
}

Result<std::vector<repo::ReorderRow>> reorder_rows(db::Db& db, std::optional<std::int64_t> supplier_id) {
    TDM_REQUIRES_LOCK(db);
    auto candidates = TRY(repo::reorder_candidates(db, supplier_id));
    std::vector<repo::ReorderRow> rows;
    rows.reserve(candidates.size());
    for (auto& c : candidates) {
        // Computed before the row is moved out of its candidate, which also holds the fractional
        // flag that the row itself is not given here.
        c.row.suggestedMilli = suggested_order_milli(c.row.reorderPointMilli, c.row.stockMilli, c.fractional);
        rows.push_back(std::move(c.row));
    }
    return rows;
}

const exports::CsvRecord& reorder_csv_header() {
    static const exports::CsvRecord header{"code", "name", "unit", "in_stock", "order_qty", "supplier"};
    return header;
}

std::vector<exports::CsvRecord> reorder_csv_records(const std::vector<repo::ReorderRow>& rows) {
    std::vector<exports::CsvRecord> records;
    records.reserve(rows.size());
    for (const auto& r : rows) {
        // A missing unit or supplier becomes an empty field, so later columns stay in place.
        records.push_back({r.code, r.name, r.unitCode.value_or(""), exports::milli_text(r.stockMilli),
                           exports::milli_text(r.suggestedMilli), r.supplier.value_or("")});
    }
    return records;
}

}  // namespace tdm::stock
