/*
 * Stores debit notes for goods sent back to suppliers and reads them back with names in place of
 * ids. Writing takes several calls in order: the header goes in first and yields the note's id,
 * item rows are then attached to that id, and the total is set last. No transaction is opened
 * here, so grouping those calls is left to the caller.
 */
#include "db/repo/purchasing/purchases_returns.h"

#include "core/instant.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kInsertReturn =
    "INSERT INTO supplier_returns (uuid, return_no, seq, supplier_id, warehouse_id, business_date, total_paisa, "
    "reason, created_at, updated_at, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, ?8, ?9)";
constexpr std::string_view kInsertItem =
    "INSERT INTO supplier_return_items (return_id, variant_id, batch_id, serial_id, qty_milli, unit_cost_paisa) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr std::string_view kSetTotal = "UPDATE supplier_returns SET total_paisa = ?2 WHERE id = ?1";
constexpr std::string_view kVariantCost = "SELECT cost_paisa FROM product_variants WHERE id = ?1";
// Batch and serial are optional on an item, so they are left-joined; an inner join would drop
// lines that lack either. The column order must match the reads in load_supplier_return_view.
constexpr std::string_view kItems =
    "SELECT p.name, ri.qty_milli, ri.unit_cost_paisa, b.batch_no, s.serial FROM supplier_return_items ri "
    "JOIN product_variants v ON v.id = ri.variant_id JOIN products p ON p.id = v.product_id "
    "LEFT JOIN batches b ON b.id = ri.batch_id LEFT JOIN serials s ON s.id = ri.serial_id "
    "WHERE ri.return_id = ?1 ORDER BY ri.id";
constexpr std::string_view kHeader =
    "SELECT r.id, r.return_no, s.company_name, r.business_date, r.total_paisa, r.reason "
    "FROM supplier_returns r JOIN suppliers s ON s.id = r.supplier_id WHERE r.id = ?1";

}  // namespace

Result<std::int64_t> insert_supplier_return(db::Db& db, const SupplierReturnHeader& h, std::int64_t user_id,
                                            const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertReturn, new_ulid_at(now), h.returnNo, h.seq, h.supplierId, h.warehouseId, h.businessDate,
               h.reason, now, user_id));
    // Must be read straight after the insert, as another insert on this connection would replace
    // the value.
    return db.last_insert_id();
}

Result<void> insert_supplier_return_item(db::Db& db, std::int64_t return_id, const SupplierReturnItemRow& row) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertItem, return_id, row.variantId, row.batchId, row.serialId, row.qtyMilli, row.unitCostPaisa);
}

Result<void> set_supplier_return_total(db::Db& db, std::int64_t return_id, std::int64_t total_paisa) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSetTotal, return_id, total_paisa);
}

Result<std::int64_t> variant_cost_paisa(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    auto cost = TRY(db.query_int(kVariantCost, variant_id));
    if (!cost) return AppError::database("variant row missing");
    return *cost;
}

Result<SupplierReturnView> load_supplier_return_view(db::Db& db, std::int64_t return_id) {
    TDM_REQUIRES_LOCK(db);
    SupplierReturnView view;
    {
        auto items = TRY(db.prepare(kItems));
        items.bind(1, return_id);
        while (TRY(items.step())) {
            db::RowReader r(items);
            // Braced initialisers run left to right, so the reads follow the column order of
            // kItems; the 0 holds the line total's place until it is worked out below.
            SupplierReturnItem item{r.text(), r.integer(), r.integer(), 0, r.opt_text(), r.opt_text()};
            TRY(r.done("supplier_return_items"));
            // Quantity is in thousandths, so 2500 at 1200 paisa gives 3000. This line total is
            // derived on each load, while the note's total comes from the stored header.
            item.totalPaisa = TRY(money::checked_mul_div_round(item.qtyMilli, item.unitCostPaisa, 1000));
            view.items.push_back(std::move(item));
        }
    }
    auto h = TRY(db.prepare(kHeader));
    h.bind(1, return_id);
    if (!TRY(h.step())) return AppError::database("supplier return row missing");
    db::RowReader r(h);
    view.id = r.integer();
    view.returnNo = r.text();
    view.supplier = r.text();
    view.businessDate = r.text();
    view.totalPaisa = r.integer();
    view.reason = r.text();
    TRY(r.done("supplier_returns"));
    return view;
}

}  // namespace tdm::repo
