/*
 * Looks up, adds and describes batch rows for stock operations. Stock quantities come from
 * stock_levels, while numbers and dates come from batches; the level query joins the two.
 * Inserting does not look for an existing match, so a caller wanting to reuse a batch calls
 * find_batch first.
 */
#include "db/repo/stock/batches.h"

#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

using db::RowReader;

// A NULL cutoff switches the expiry filter off. Dates compare as text, which works for YYYY-MM-DD:
// with cutoff 2025-03-01 a batch expiring that day stays and one expiring 2025-02-28 drops out.
// "expiry_date IS NULL" sorts as 0 or 1, which puts undated batches last.
constexpr std::string_view kBatchLevels =
    "SELECT l.batch_id, l.qty_milli FROM stock_levels l JOIN batches b ON b.id = l.batch_id "
    "WHERE l.variant_id = ?1 AND l.warehouse_id = ?2 AND l.qty_milli > 0 "
    "AND (?3 IS NULL OR b.expiry_date IS NULL OR b.expiry_date >= ?3) "
    "ORDER BY b.expiry_date IS NULL, b.expiry_date, b.id";
// In SQL, NULL = NULL is not true, so both sides are turned into '' to let an undated request find
// an undated batch.
constexpr std::string_view kFindBatch =
    "SELECT id FROM batches WHERE variant_id = ?1 AND batch_no = ?2 AND COALESCE(expiry_date, '') = COALESCE(?3, '') "
    "ORDER BY id LIMIT 1";
constexpr std::string_view kInsertBatch =
    "INSERT INTO batches (uuid, variant_id, batch_no, mfg_date, expiry_date, cost_paisa, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)";
constexpr std::string_view kBatchNumbers = "SELECT batch_no, mfg_date, expiry_date FROM batches WHERE id = ?1";

}  // namespace

Result<std::vector<BatchLevel>> batch_levels_by_expiry(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                                                       const std::optional<std::string>& expiry_cutoff) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kBatchLevels));
    // An empty cutoff has to reach the query as NULL for the ?3 IS NULL test to hold.
    st.bind_all(variant_id, warehouse_id, expiry_cutoff);
    std::vector<BatchLevel> levels;
    while (TRY(st.step())) {
        RowReader r(st);
        BatchLevel level;
        level.batch_id = r.integer();
        level.qty_milli = r.integer();
        TRY(r.done("batch levels"));
        levels.push_back(level);
    }
    return levels;
}

Result<std::optional<std::int64_t>> find_batch(db::Db& db, std::int64_t variant_id, const std::string& batch_no,
                                               const std::optional<std::string>& expiry_date) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kFindBatch, variant_id, batch_no, expiry_date);
}

Result<std::int64_t> insert_batch(db::Db& db, const NewBatch& b, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertBatch, b.uuid, b.variant_id, b.batch_no, b.mfg_date, b.expiry_date, b.cost_paisa, at));
    return db.last_insert_id();
}

Result<BatchNumbers> load_batch_numbers(db::Db& db, std::int64_t batch_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kBatchNumbers));
    st.bind_all(batch_id);
    if (!TRY(st.step())) return AppError::database("no batches row " + std::to_string(batch_id));
    RowReader r(st);
    BatchNumbers numbers;
    numbers.batch_no = r.text();
    numbers.mfg_date = r.opt_text();
    numbers.expiry_date = r.opt_text();
    TRY(r.done("batches"));
    return numbers;
}

}  // namespace tdm::repo
