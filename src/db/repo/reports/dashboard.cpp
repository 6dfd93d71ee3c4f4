/*
 * Answers each dashboard question with one SQL statement and turns the result into counts or small
 * row structs. The attention counts bind at most a single date, or read the stored stock figures.
 * The period queries take a ReportFilter instead; their texts are joined with the shared filter
 * conditions on first use and kept in function-local statics. Result columns are read by position,
 * so a change to a SELECT list must be matched in the function that reads it. Callers hold the
 * connection lock throughout.
 */
#include "db/repo/reports/dashboard.h"

#include "db/contracts.h"
#include "db/repo/reports/stock_figures.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// The bound date itself counts as due, and a vehicle with no expected date is left out.
constexpr std::string_view kVehiclesDue = "SELECT COUNT(*) FROM vehicles WHERE is_active = 1 AND deleted_at IS NULL "
                                          "AND expected_visit_date IS NOT NULL AND expected_visit_date <= ?1";

// Counts bills, not customers: one customer with two such bills counts twice.
constexpr std::string_view kPromisesDue =
    "SELECT COUNT(*) FROM invoices i JOIN customers cu ON cu.id = i.customer_id "
    "WHERE i.deleted_at IS NULL AND i.promissory_date IS NOT NULL AND i.promissory_date <= ?1 "
    "AND cu.balance_paisa > 0";

// The open statuses are listed by name, so a status added later is not counted until it is added
// here.
constexpr std::string_view kOpenJobs =
    "SELECT COUNT(*) FROM job_cards WHERE deleted_at IS NULL AND status IN ('open', 'in_progress', 'ready')";

// Counts stock rows, so one batch kept in two warehouses counts twice; expired batches included.
constexpr std::string_view kExpiring = "SELECT COUNT(*) FROM stock_levels s JOIN batches b ON b.id = s.batch_id "
                                       "WHERE s.qty_milli > 0 AND b.expiry_date IS NOT NULL AND b.expiry_date <= ?1";

// Grouping by product id keeps two products of the same name apart. No second sort key exists, so
// which of several equal totals takes the fifth place is not fixed.
const std::string& best_sellers_sql() {
    static const std::string sql =
        sql_concat(std::string_view(
                       "SELECT p.name, SUM(it.qty_milli), SUM(it.line_total_paisa) FROM invoice_items it "
                       "JOIN invoices i ON i.id = it.invoice_id JOIN products p ON p.id = it.product_id WHERE "),
                   kInvoiceFilter, std::string_view(" AND "), kProductFilter,
                   std::string_view(
                       " AND it.kind = 'product' GROUP BY p.id ORDER BY SUM(it.line_total_paisa) DESC LIMIT 5"));
    return sql;
}

// `extra` lands directly behind the filter condition, so it must be empty or start with " AND ".
// The bills table must keep the alias `i`, which the figures passed in refer to.
std::string per_day_sql(std::string_view figure, std::string_view extra) {
    return sql_concat(std::string_view("SELECT i.business_date, "), figure, std::string_view(" FROM invoices i WHERE "),
                      kInvoiceFilter, extra, std::string_view(" GROUP BY i.business_date"));
}

// The first call builds all three texts, whatever the measure. Customers are distinct within one
// date only: a customer with three bills on Monday and one on Tuesday adds 1 to each day, so the
// days added up can exceed the period's distinct customers.
const std::string& day_sql(DayMeasure measure) {
    static const std::string sales = per_day_sql("SUM(i.total_paisa)", "");
    static const std::string invoices = per_day_sql("COUNT(*)", "");
    static const std::string customers = per_day_sql("COUNT(DISTINCT i.customer_id)", " AND i.customer_id IS NOT NULL");
    switch (measure) {
        case DayMeasure::sales: return sales;
        case DayMeasure::invoices: return invoices;
        // Breaks to the return after the switch, so every path through the function returns a
        // text.
        case DayMeasure::customers: break;
    }
    return customers;
}

// The CASE yields NULL for a customer with an earlier live bill, and COUNT(DISTINCT) skips NULLs.
// If A has bills before and within the period and B only within it, the row is 2, 1. The earlier
// bill is sought by customer, deletion mark and date alone.
const std::string& customer_counts_sql() {
    static const std::string sql =
        sql_concat(std::string_view(
                       "SELECT COUNT(DISTINCT i.customer_id), COUNT(DISTINCT CASE WHEN NOT EXISTS ("
                       "SELECT 1 FROM invoices o WHERE o.customer_id = i.customer_id AND o.deleted_at IS NULL "
                       "AND o.business_date < :from) THEN i.customer_id END) FROM invoices i WHERE "),
                   kInvoiceFilter, std::string_view(" AND i.customer_id IS NOT NULL"));
    return sql;
}

// The inner query gives one row per customer with that customer's number of bills, and the outer
// one counts those rows. Customers with 1, 2 and 5 bills give 3 and 2.
const std::string& repeat_customers_sql() {
    static const std::string sql =
        sql_concat(std::string_view("SELECT COUNT(*), SUM(CASE WHEN n >= 2 THEN 1 ELSE 0 END) FROM ("
                                    "SELECT COUNT(*) AS n FROM invoices i WHERE "),
                   kInvoiceFilter, std::string_view(" AND i.customer_id IS NOT NULL GROUP BY i.customer_id)"));
    return sql;
}

// The inner join to customers already drops bills without a customer, so no separate condition is
// needed.
const std::string& top_customers_sql() {
    static const std::string sql =
        sql_concat(std::string_view("SELECT cu.id, cu.name, COUNT(*), SUM(i.total_paisa), MAX(i.business_date) "
                                    "FROM invoices i JOIN customers cu ON cu.id = i.customer_id WHERE "),
                   kInvoiceFilter, std::string_view(" GROUP BY cu.id ORDER BY SUM(i.total_paisa) DESC LIMIT 10"));
    return sql;
}

// `bound` fills the statement's ?1. A failed query is passed on as an error, not turned into 0.
Result<std::int64_t> count(db::Db& db, std::string_view sql, const std::string& bound) {
    return TRY(db.query_int(sql, bound)).value_or(0);
}

// The statement must select all customers first and the subset second. A row with fewer than two
// values yields two zeros.
Result<CustomerCounts> count_pair(db::Db& db, std::string_view sql, const ReportFilter& filter) {
    auto values = TRY(query_int_row(db, sql, filter));
    if (values.size() < 2) return CustomerCounts{};
    return CustomerCounts{values[0], values[1]};
}

}  // namespace

// Takes both counts from the shared stock figures rather than running a query of its own.
Result<StockAttention> stock_attention(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    const auto figures = TRY(stock_figures(db));
    return StockAttention{figures.lowStock, figures.belowZero};
}

Result<std::int64_t> count_vehicles_due(db::Db& db, const std::string& until) {
    TDM_REQUIRES_LOCK(db);
    return count(db, kVehiclesDue, until);
}

Result<std::int64_t> count_promises_due(db::Db& db, const std::string& today) {
    TDM_REQUIRES_LOCK(db);
    return count(db, kPromisesDue, today);
}

// Calls query_int directly because the statement has no parameter for count to bind.
Result<std::int64_t> count_open_jobs(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kOpenJobs)).value_or(0);
}

Result<std::int64_t> count_expiring(db::Db& db, const std::string& until) {
    TDM_REQUIRES_LOCK(db);
    return count(db, kExpiring, until);
}

// The reads follow the SELECT order: name, quantity, line total. An error at any step returns at
// once and discards the rows gathered so far.
Result<std::vector<TopRow>> best_sellers(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(prepare_report(db, best_sellers_sql(), filter));
    std::vector<TopRow> rows;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        TopRow row;
        row.name = r.text();
        row.qtyMilli = r.integer();
        row.salesPaisa = r.integer();
        TRY(r.done("best sellers"));
        rows.push_back(std::move(row));
    }
    return rows;
}

// A date without matching bills gives no entry rather than a zero, so a caller drawing a
// continuous series has to fill the gaps and sort.
Result<std::vector<DayValue>> day_values(db::Db& db, DayMeasure measure, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(prepare_report(db, day_sql(measure), filter));
    std::vector<DayValue> values;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        DayValue value;
        value.date = r.text();
        value.value = r.integer();
        TRY(r.done("bills per day"));
        values.push_back(std::move(value));
    }
    return values;
}

// Here `subset` holds the first-time customers.
Result<CustomerCounts> customer_counts(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return count_pair(db, customer_counts_sql(), filter);
}

// Here `subset` holds the customers with two or more bills.
Result<CustomerCounts> repeat_customers(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return count_pair(db, repeat_customers_sql(), filter);
}

// `lastVisit` is the latest bill date within the filter, not the customer's latest ever.
Result<std::vector<TopCustomer>> top_customers(db::Db& db, const ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(prepare_report(db, top_customers_sql(), filter));
    std::vector<TopCustomer> rows;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        TopCustomer row;
        row.customerId = r.integer();
        row.name = r.text();
        row.invoices = r.integer();
        row.salesPaisa = r.integer();
        row.lastVisit = r.text();
        TRY(r.done("top customers"));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tdm::repo
