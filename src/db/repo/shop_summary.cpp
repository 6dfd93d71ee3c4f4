/*
 * Answers questions about a shop's database as a whole with fixed SELECT statements. The two
 * invoice summaries step a single aggregate row and unpack it column by column, the plain counts
 * share one helper, and the two name look-ups hand back an optional text. Each public function
 * states its lock requirement before it touches the connection.
 */
#include "db/repo/shop_summary.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kInvoiceSpan =
    "SELECT COUNT(*), MIN(business_date), MAX(business_date) FROM invoices WHERE deleted_at IS NULL";
// In SQLite a comparison yields 1 or 0, so summing it counts rows. The CASE has no ELSE, so
// deleted rows give NULL, which SUM skips: live totals of 500 and 300 and a deleted 900 give live
// 2, deleted 1, total 800. SUM over no rows is NULL, hence each COALESCE.
constexpr std::string_view kInvoiceStats =
    "SELECT COALESCE(SUM(deleted_at IS NULL), 0), COALESCE(SUM(deleted_at IS NOT NULL), 0), MIN(business_date), "
    "MAX(business_date), MAX(created_at), COALESCE(SUM(CASE WHEN deleted_at IS NULL THEN total_paisa END), 0) "
    "FROM invoices";
constexpr std::string_view kCountAllInvoices = "SELECT COUNT(*) FROM invoices";
constexpr std::string_view kCountCustomers = "SELECT COUNT(*) FROM customers WHERE deleted_at IS NULL";
constexpr std::string_view kCountProducts = "SELECT COUNT(*) FROM products WHERE deleted_at IS NULL";
constexpr std::string_view kRequiredTables =
    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
    "AND name IN ('invoices', 'users', 'shop_settings', 'products', 'audit_log')";
// Must equal the number of names in the IN list above, because holds_shop_tables compares the two
// for equality.
constexpr std::int64_t kRequiredTableCount = 5;
constexpr std::string_view kShopName = "SELECT shop_name FROM shop_settings WHERE id = 1";
constexpr std::string_view kIndustry = "SELECT industry FROM business_profile WHERE id = 1";

Result<std::int64_t> count(db::Db& db, std::string_view sql) { return TRY(db.query_int(sql)).value_or(0); }

}  // namespace

Result<InvoiceSpan> live_invoice_span(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kInvoiceSpan));
    InvoiceSpan span;
    if (!TRY(stmt.step())) return span;
    // The reads below follow the order of the SELECT list, so a column moved there must move here
    // too.
    db::RowReader r(stmt);
    span.count = r.integer();
    // MIN and MAX over no rows are NULL, so both dates must be read as optional.
    span.firstDate = r.opt_text();
    span.lastDate = r.opt_text();
    TRY(r.done("invoice span"));
    return span;
}

Result<InvoiceStats> invoice_stats(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kInvoiceStats));
    InvoiceStats stats;
    if (!TRY(stmt.step())) return stats;
    db::RowReader r(stmt);
    stats.live = r.integer();
    stats.deleted = r.integer();
    stats.firstDate = r.opt_text();
    stats.lastDate = r.opt_text();
    stats.lastCreatedAt = r.opt_text();
    stats.liveTotalPaisa = r.integer();
    TRY(r.done("invoice stats"));
    return stats;
}

Result<std::int64_t> count_all_invoices(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return count(db, kCountAllInvoices);
}

Result<std::int64_t> count_live_customers(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return count(db, kCountCustomers);
}

Result<std::int64_t> count_live_products(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return count(db, kCountProducts);
}

Result<bool> holds_shop_tables(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return TRY(count(db, kRequiredTables)) == kRequiredTableCount;
}

Result<std::optional<std::string>> stored_shop_name(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kShopName);
}

Result<std::optional<std::string>> stored_industry(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kIndustry);
}

}  // namespace tdm::repo
