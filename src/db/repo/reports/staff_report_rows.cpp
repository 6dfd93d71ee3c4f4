/*
 * Leaves grouping, rounding and ordering to SQL and passes the rows to read_report_cells; only the
 * staff list is stepped by hand. Reports over invoice lines have a builder that takes a LineWalk:
 * sql_for_walks prepares its texts once, and walk_sql picks one for the filter on each call. The
 * other reports have one fixed text. Statements without the shared filter conditions name the
 * filter values they honour themselves, so a restriction they do not mention has no effect on
 * them.
 */
#include "db/repo/reports/staff_report_rows.h"

#include <string>

#include "db/contracts.h"
#include "db/repo/reports/line_walk.h"
#include "db/repo/reports/report_cells.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Supplies at today's cost: each supply's quantity per package rounded on its own, then the line's
// quantity times that unit cost rounded per line. A line redeemed with a membership wash has a live
// membership_usage row; the ids are gathered once rather than looked up per line, since
// membership_usage has no index on the line.
std::string wash_packages_sql(LineWalk walk) {
    // Correlated with the outer line through it.product_id. SUM over no rows is NULL, so COALESCE
    // gives a package without supplies a unit cost of 0; otherwise its lines would add NULL, which
    // SUM skips.
    const std::string unit_supplies =
        sql_concat("COALESCE((SELECT SUM(", rounded_product_sql("ps.qty_milli", "sv.cost_paisa"),
                   ") FROM package_supplies ps JOIN product_variants sv ON sv.id = ps.supply_variant_id "
                   "WHERE ps.product_id = it.product_id), 0)");
    // Redeemed quantity is a share of the total, not an addition to it: lines of 2000 and 1000
    // with the second one redeemed give 3000 and 1000. A NULL id among the gathered ones only
    // turns a miss into NULL, which CASE sends to ELSE 0. The final 1 in ORDER BY is the first
    // result column, so equal sales sort by name.
    return sql_concat("SELECT COALESCE(p.name, it.description), SUM(it.qty_milli), "
                      "SUM(CASE WHEN it.id IN (SELECT invoice_item_id FROM membership_usage WHERE reversed_at IS NULL) "
                      "THEN it.qty_milli ELSE 0 END), SUM(it.line_total_paisa), SUM(",
                      rounded_product_sql("it.qty_milli", unit_supplies), ") FROM ", invoice_lines_join(walk),
                      " LEFT JOIN products p ON p.id = it.product_id WHERE ", kInvoiceFilter, " AND ", kProductFilter,
                      " AND it.kind = 'package' GROUP BY it.product_id ORDER BY SUM(it.line_total_paisa) DESC, 1");
}

// Washes used count every membership of the plan (bought in the range or earlier); the active
// count and the washes left describe now.
std::string memberships_sql(LineWalk walk) {
    // The membership figures are subqueries because joining memberships or their usage would
    // repeat the invoice lines and inflate quantity and sales. They depend on the plan, and the
    // washes used on the dates too, so customer, user or staff restrictions do not narrow them.
    // Washes left adds total less used over active 'count' memberships: 10 with 4 used adds 6.
    // Lines without a product share the NULL group, where all three figures are 0.
    return sql_concat(
        "SELECT COALESCE(p.name, it.description), SUM(it.qty_milli), SUM(it.line_total_paisa), "
        "COALESCE((SELECT SUM(mu.count) FROM membership_usage mu JOIN memberships m ON m.id = mu.membership_id "
        "WHERE m.plan_product_id = p.id AND mu.reversed_at IS NULL AND mu.used_on BETWEEN :from AND :to), 0), "
        "(SELECT COUNT(*) FROM memberships m WHERE m.plan_product_id = p.id AND m.status = 'active'), "
        "COALESCE((SELECT SUM(COALESCE(m.washes_total, 0) - m.washes_used) FROM memberships m "
        "WHERE m.plan_product_id = p.id AND m.status = 'active' AND m.kind = 'count'), 0) "
        "FROM ",
        invoice_lines_join(walk), " LEFT JOIN products p ON p.id = it.product_id WHERE ", kInvoiceFilter, " AND ",
        kProductFilter, " AND it.kind = 'membership' GROUP BY p.id ORDER BY SUM(it.line_total_paisa) DESC, 1");
}

// Labour lines are service lines without a product, so any product restriction leaves none. The
// staff restriction picks bills by their staff, not by the line's mechanic.
std::string labour_sql(LineWalk walk) {
    // COUNT(DISTINCT) ignores NULL, so lines of a bill without a job card count as lines but not
    // as jobs: three lines on one card, one on another and one without a card give 5 lines and 2
    // jobs. Lines without a mechanic, or whose staff row is absent, show a dash for the name. The
    // products join can match nothing here, as product_id is NULL.
    return sql_concat("SELECT COALESCE(s.name, '\u2014'), COUNT(*), COUNT(DISTINCT i.job_card_id), "
                      "SUM(it.line_total_paisa) FROM ",
                      invoice_lines_join(walk),
                      " LEFT JOIN products p ON p.id = it.product_id LEFT JOIN staff s ON s.id = it.staff_id WHERE ",
                      kInvoiceFilter, " AND ", kProductFilter,
                      " AND it.kind = 'service' AND it.product_id IS NULL GROUP BY it.staff_id "
                      "ORDER BY SUM(it.line_total_paisa) DESC, 1");
}

}  // namespace

Result<std::vector<report_table::Row>> commission_rows(db::Db& db, const ReportFilter& filter,
                                                       const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // The invoice is left-joined, so a commission without one counts in the total; its credit is
    // then NULL and the CASE adds 0 to the paid part. With 300 on a fully paid bill and 200 on a
    // bill with credit, the row shows 500 and 300. A NULL :staff switches the staff restriction
    // off.
    constexpr const char* sql =
        "SELECT s.name, COUNT(*), SUM(sc.amount_paisa), "
        "SUM(CASE WHEN i.credit_paisa = 0 THEN sc.amount_paisa ELSE 0 END) "
        "FROM staff_commissions sc JOIN staff s ON s.id = sc.staff_id LEFT JOIN invoices i ON i.id = sc.invoice_id "
        "WHERE sc.reversed_at IS NULL AND sc.business_date BETWEEN :from AND :to "
        "AND (:staff IS NULL OR sc.staff_id = :staff) GROUP BY sc.staff_id ORDER BY SUM(sc.amount_paisa) DESC, s.name";
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<report_table::Row>> serial_rows(db::Db& db, const ReportFilter& filter,
                                                   const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // Variant and product are inner joins, so a serial needs both to be listed. The purchase and
    // sale sides are left-joined chains: a missing link makes everything after it NULL, shown as
    // ''. Within a product the order follows serial_key, not the displayed serial.
    constexpr const char* sql =
        "SELECT s.serial, p.name, s.status, COALESCE(po.po_no, ''), COALESCE(su.company_name, ''), "
        "COALESCE(i.invoice_no, ''), COALESCE(i.business_date, ''), COALESCE(cu.name, '') "
        "FROM serials s JOIN product_variants v ON v.id = s.variant_id JOIN products p ON p.id = v.product_id "
        "LEFT JOIN purchase_order_items poi ON poi.id = s.purchase_order_item_id "
        "LEFT JOIN purchase_orders po ON po.id = poi.po_id LEFT JOIN suppliers su ON su.id = po.supplier_id "
        "LEFT JOIN invoice_items it ON it.id = s.invoice_item_id LEFT JOIN invoices i ON i.id = it.invoice_id "
        "LEFT JOIN customers cu ON cu.id = i.customer_id ORDER BY p.name, s.serial_key";
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<report_table::Row>> wash_package_rows(db::Db& db, const ReportFilter& filter,
                                                         const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // The texts are built on the first call only, but the walk is chosen on every call because it
    // depends on the filter. TRY returns a failed choice before the report is read.
    static const WalkSql sql = sql_for_walks(&wash_packages_sql);
    return read_report_cells(db, TRY(walk_sql(db, filter, sql)), filter, columns);
}

Result<std::vector<report_table::Row>> membership_rows(db::Db& db, const ReportFilter& filter,
                                                       const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    static const WalkSql sql = sql_for_walks(&memberships_sql);
    return read_report_cells(db, TRY(walk_sql(db, filter, sql)), filter, columns);
}

Result<std::vector<report_table::Row>> labour_rows(db::Db& db, const ReportFilter& filter,
                                                   const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    static const WalkSql sql = sql_for_walks(&labour_sql);
    return read_report_cells(db, TRY(walk_sql(db, filter, sql)), filter, columns);
}

Result<std::vector<report_table::Row>> coupon_rows(db::Db& db, const ReportFilter& filter,
                                                   const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // Grouping by c.id keeps coupons with equal codes apart. The inner join drops bills without a
    // coupon, and the sales column sums whole bill totals, not just the part the coupon applied
    // to.
    static const std::string sql =
        sql_concat("SELECT c.code, COUNT(*), SUM(i.coupon_discount_paisa), SUM(i.total_paisa) "
                   "FROM invoices i JOIN coupons c ON c.id = i.coupon_id WHERE ",
                   kInvoiceFilter,
                   " AND i.coupon_discount_paisa > 0 GROUP BY c.id ORDER BY SUM(i.coupon_discount_paisa) DESC, c.code");
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<report_table::Row>> loyalty_rows(db::Db& db, const ReportFilter& filter,
                                                    const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // Loyalty transactions are reached through a subquery and EXISTS, never joined to i, since a
    // bill with both an earn and a redeem entry would then count twice: a discount of 100 would
    // sum to 200. The subquery walks the bills under its own alias e, so it has to repeat the live
    // and date conditions itself. The points balance is the current one, whatever the range.
    static const std::string sql = sql_concat(
        "SELECT cu.name, COUNT(*), "
        "COALESCE((SELECT SUM(lt.points) FROM invoices e JOIN loyalty_transactions lt ON lt.invoice_id = e.id "
        "WHERE e.customer_id = i.customer_id AND e.deleted_at IS NULL AND e.business_date BETWEEN :from AND :to "
        "AND lt.kind = 'earn'), 0), "
        "SUM(i.loyalty_points_redeemed), SUM(i.loyalty_discount_paisa), "
        "COALESCE((SELECT la.points_balance FROM loyalty_accounts la WHERE la.customer_id = i.customer_id), 0) "
        "FROM invoices i JOIN customers cu ON cu.id = i.customer_id WHERE ",
        kInvoiceFilter,
        " AND EXISTS (SELECT 1 FROM loyalty_transactions lt WHERE lt.invoice_id = i.id) "
        "GROUP BY i.customer_id ORDER BY SUM(i.total_paisa) DESC, 1");
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<report_table::Row>> exchange_rows(db::Db& db, const ReportFilter& filter,
                                                     const std::vector<report_table::Column>& columns) {
    TDM_REQUIRES_LOCK(db);
    // The difference and settlement are read as stored on the exchange, not worked out from the
    // two totals beside them. The customer shown and filtered is the credit note's, while :user is
    // matched against the creator of the exchange.
    constexpr const char* sql =
        "SELECT e.business_date, o.invoice_no, r.return_no, n.invoice_no, COALESCE(cu.name, ''), r.total_paisa, "
        "n.total_paisa, e.difference_paisa, e.settlement FROM exchanges e "
        "JOIN invoices o ON o.id = e.original_invoice_id JOIN returns r ON r.id = e.return_id "
        "JOIN invoices n ON n.id = e.new_invoice_id LEFT JOIN customers cu ON cu.id = r.customer_id "
        "WHERE e.business_date BETWEEN :from AND :to AND r.deleted_at IS NULL "
        "AND (:customer IS NULL OR r.customer_id = :customer) AND (:user IS NULL OR e.created_by = :user) "
        "ORDER BY e.business_date, e.id";
    return read_report_cells(db, sql, filter, columns);
}

Result<std::vector<TargetStaff>> live_staff_by_name(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    // is_active is not tested, so staff who are inactive but not deleted are included, unlike in
    // target_staff, which lists them only with a target in the year.
    auto stmt = TRY(db.prepare("SELECT id, name FROM staff WHERE deleted_at IS NULL ORDER BY name"));
    std::vector<TargetStaff> staff;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        TargetStaff person;
        person.id = r.integer();
        person.name = r.text();
        TRY(r.done("staff"));
        staff.push_back(std::move(person));
    }
    return staff;
}

}  // namespace tdm::repo
