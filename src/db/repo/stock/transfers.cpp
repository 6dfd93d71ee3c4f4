/*
 * Stores transfers as a header with its items, lists them, and answers the look-ups that
 * exchanging transfer files needs. The header goes in first, because each item carries the id that
 * its insert returns. For a file, one query tells whether it was already imported, another
 * supplies the product details of a variant, and a third finds the local variant for a line's code
 * and barcode. Nothing here moves stock or opens a transaction.
 */
#include "db/repo/stock/transfers.h"

#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Twelve values fill fifteen columns: the status is the literal 'done', and ?11 and ?12 each serve
// twice, as the created and updated time and user.
constexpr std::string_view kInsertHeader =
    "INSERT INTO stock_transfers (uuid, transfer_no, seq, kind, from_warehouse_id, to_warehouse_id, branch_name, "
    "file_id, business_date, status, notes, created_at, updated_at, created_by, updated_by) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'done', ?10, ?11, ?11, ?12, ?12)";
constexpr std::string_view kInsertItem =
    "INSERT INTO stock_transfer_items (transfer_id, variant_id, batch_id, qty_milli, unit_cost_paisa, serials_json) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// The one base query of every TransferRow; no filter on kind or status.
#define TDM_TRANSFER_ROW_SELECT                                                                     \
    "SELECT t.id, t.transfer_no, t.kind, wf.name, wt.name, t.branch_name, t.business_date, "        \
    "(SELECT COUNT(*) FROM stock_transfer_items i WHERE i.transfer_id = t.id), "                    \
    "(SELECT COALESCE(SUM(qty_milli), 0) FROM stock_transfer_items i WHERE i.transfer_id = t.id), " \
    "t.notes FROM stock_transfers t "                                                               \
    "LEFT JOIN warehouses wf ON wf.id = t.from_warehouse_id "                                       \
    "LEFT JOIN warehouses wt ON wt.id = t.to_warehouse_id"
// The base query left-joins both warehouses, so a transfer with only one of them set still gives a
// row, with a null name for the other side. The leading space matters, since the adjacent literals
// are joined as they stand.
constexpr std::string_view kOneRow = TDM_TRANSFER_ROW_SELECT " WHERE t.id = ?1";
// Newest is by id, not by business date. SQLite takes a negative LIMIT as no limit, so callers
// should pass a positive one.
constexpr std::string_view kLatestRows = TDM_TRANSFER_ROW_SELECT " ORDER BY t.id DESC LIMIT ?1";
#undef TDM_TRANSFER_ROW_SELECT
// Only an incoming transfer counts: a header of another kind with the same file_id does not block
// the import.
constexpr std::string_view kFileImported =
    "SELECT EXISTS(SELECT 1 FROM stock_transfers WHERE file_id = ?1 AND kind = 'branch_in')";
// Has no filter on deletion, so a variant deleted since can still be described. The code is the
// product's and shared by its variants; the barcode is the variant's own.
constexpr std::string_view kTransferProduct =
    "SELECT p.code, v.barcode, p.name, v.cost_paisa FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE v.id = ?1";
// The candidates come from three index look-ups (product code, SKU, barcode); the outer query then
// applies the live-stock-product filter and the order of preference.
constexpr std::string_view kMatchLine =
    "SELECT v.id, p.name FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE v.id IN ("
    "SELECT cv.id FROM products cp JOIN product_variants cv ON cv.product_id = cp.id "
    "WHERE ?1 <> '' AND cp.code = ?1 COLLATE NOCASE "
    "UNION SELECT id FROM product_variants WHERE ?1 <> '' AND sku <> '' AND sku = ?1 COLLATE NOCASE "
    "UNION SELECT id FROM product_variants WHERE ?2 <> '' AND barcode <> '' AND barcode = ?2) "
    "AND v.deleted_at IS NULL AND p.deleted_at IS NULL AND p.kind = 'stock' "
    "ORDER BY (?1 <> '' AND p.code = ?1 COLLATE NOCASE) DESC, v.is_default DESC LIMIT 1";

// Expects a statement already stepped onto a row, and reads the columns in the order of the shared
// base query; a column added there must be read here at the same position.
Result<TransferRow> read_row(const db::Stmt& s) {
    db::RowReader r(s);
    TransferRow row;
    row.id = r.integer();
    row.transferNo = r.text();
    row.kind = r.text();
    row.fromWarehouse = r.opt_text();
    row.toWarehouse = r.opt_text();
    row.branchName = r.text();
    row.businessDate = r.text();
    row.items = r.integer();
    row.qtyMilli = r.integer();
    row.notes = r.text();
    TRY(r.done("stock_transfers"));
    return row;
}

}  // namespace

Result<std::int64_t> insert_transfer_header(db::Db& db, const TransferHeader& h, const std::string& at,
                                            std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertHeader, h.uuid, h.transferNo, h.seq, h.kind, h.fromWarehouseId, h.toWarehouseId, h.branchName,
               h.fileId, h.businessDate, h.notes, at, user_id));
    // Read this before inserting items, as each insert on the connection replaces the value.
    return db.last_insert_id();
}

Result<void> insert_transfer_item(db::Db& db, const TransferItem& item) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertItem, item.transferId, item.variantId, item.batchId, item.qtyMilli, item.unitCostPaisa,
                  item.serialsJson);
}

Result<TransferRow> load_transfer_row(db::Db& db, std::int64_t transfer_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kOneRow));
    s.bind_all(transfer_id);
    if (!TRY(s.step())) return AppError::database("no stock_transfers row " + std::to_string(transfer_id));
    return read_row(s);
}

Result<std::vector<TransferRow>> latest_transfer_rows(db::Db& db, std::int64_t limit) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLatestRows));
    s.bind_all(limit);
    std::vector<TransferRow> rows;
    while (TRY(s.step())) rows.push_back(TRY(read_row(s)));
    return rows;
}

Result<bool> branch_file_imported(db::Db& db, const std::string& file_id) {
    TDM_REQUIRES_LOCK(db);
    // EXISTS always yields a row holding 1 or 0, so the fallback to 0 serves only to unwrap the
    // optional.
    return TRY(db.query_int(kFileImported, file_id)).value_or(0) != 0;
}

Result<TransferProduct> load_transfer_product(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kTransferProduct));
    s.bind_all(variant_id);
    if (!TRY(s.step())) return AppError::database("no product_variants row " + std::to_string(variant_id));
    db::RowReader r(s);
    TransferProduct product;
    product.code = r.text();
    product.barcode = r.text();
    product.name = r.text();
    product.costPaisa = r.integer();
    TRY(r.done("transfer product"));
    return product;
}

// Code and SKU ignore ASCII case, while the barcode must match exactly. An empty code or barcode
// is left out of the search, so two empty ones find nothing instead of every product with a blank
// field. A product code match beats the others: if "ab1" is the code of one product and the SKU of
// another, the first wins. Among equals the default variant is preferred, so a code shared by
// several variants gives the default one.
Result<std::optional<LocalMatch>> match_file_line(db::Db& db, const std::string& code, const std::string& barcode) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kMatchLine));
    s.bind_all(code, barcode);
    // An empty answer also covers a line whose only matches are deleted or not of kind 'stock'.
    if (!TRY(s.step())) return std::optional<LocalMatch>();
    db::RowReader r(s);
    LocalMatch match;
    match.variantId = r.integer();
    match.name = r.text();
    TRY(r.done("file line match"));
    return std::optional<LocalMatch>(std::move(match));
}

}  // namespace tdm::repo
