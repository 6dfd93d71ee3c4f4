// Staff and module reports: commission, targets, serials, tyre sizes, parts by vehicle, wash packages, memberships, labour, coupons, loyalty, exchanges, variants.
#include <string>
#include <vector>

#include "db/repo/reports/staff_sales.h"
#include "services/reports/grouped_rows.h"
#include "services/reports/line_walk.h"
#include "services/reports/product_sales.h"
#include "services/reports/report_dates.h"
#include "services/reports/report_def.h"

namespace tdm::reports {

namespace {

// Reversed entries (of edited, deleted or returned bills) are left out; deleted staff keep their
// rows. Commission of a bill that left anything on account is not "on paid bills".
Result<Table> commission_rows(db::Db& db, const repo::ReportFilter& filter) {
    constexpr const char* sql =
        "SELECT s.name, COUNT(*), SUM(sc.amount_paisa), "
        "SUM(CASE WHEN i.credit_paisa = 0 THEN sc.amount_paisa ELSE 0 END) "
        "FROM staff_commissions sc JOIN staff s ON s.id = sc.staff_id LEFT JOIN invoices i ON i.id = sc.invoice_id "
        "WHERE sc.reversed_at IS NULL AND sc.business_date BETWEEN :from AND :to "
        "AND (:staff IS NULL OR sc.staff_id = :staff) GROUP BY sc.staff_id ORDER BY SUM(sc.amount_paisa) DESC, s.name";
    return query_table(db, sql, filter,
                       {plain("staff", ColKind::text), totalled("lines", ColKind::count),
                        totalled("commission", ColKind::money), totalled("onPaidBills", ColKind::money)});
}

struct TargetMonth {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int64_t amount = 0;
};

std::int64_t month_index(std::int64_t year, std::int64_t month) { return year * 12 + month - 1; }

Result<std::vector<TargetMonth>> target_month_rows(db::Db& db, std::int64_t staff_id) {
    auto stmt = TRY(db.prepare("SELECT year, month, target_paisa FROM sales_targets WHERE staff_id = ?1"));
    stmt.bind(1, staff_id);
    std::vector<TargetMonth> rows;
    while (TRY(stmt.step())) {
        rows.push_back({static_cast<std::int32_t>(stmt.get_int(0)), static_cast<std::int32_t>(stmt.get_int(1)),
                        stmt.get_int(2)});
    }
    return rows;
}

// The amounts of the months whose index lies from `first` to `last`, both included.
std::int64_t sum_month_targets(const std::vector<TargetMonth>& rows, std::int64_t first, std::int64_t last) {
    std::int64_t sum = 0;
    for (const auto& row : rows) {
        auto index = month_index(row.year, row.month);
        if (index >= first && index <= last) sum += row.amount;
    }
    return sum;
}

// Every month the range touches counts its whole target, against the sales of the days inside the
// range only. Staff with neither a target nor sales are left out.
Result<Table> targets_rows(db::Db& db, const repo::ReportFilter& filter) {
    Table table{{plain("staff", ColKind::text), totalled("target", ColKind::money),
                 totalled("achieved", ColKind::money), plain("percent", ColKind::percent)},
                {}};
    auto from = parse_report_date(filter.dateFrom);
    auto to = parse_report_date(filter.dateTo);
    if (!from || !to) return AppError::validation("errors.dateFormat");
    auto first = month_index(static_cast<int>(from->year()), static_cast<unsigned>(from->month()));
    auto last = month_index(static_cast<int>(to->year()), static_cast<unsigned>(to->month()));
    const auto achieved_by_staff = TRY(repo::staff_sales_achieved_all(db, filter.dateFrom, filter.dateTo));
    auto staff = TRY(db.prepare("SELECT id, name FROM staff WHERE deleted_at IS NULL ORDER BY name"));
    while (TRY(staff.step())) {
        auto id = staff.get_int(0);
        if (filter.staffId && *filter.staffId != id) continue;
        auto target = sum_month_targets(TRY(target_month_rows(db, id)), first, last);
        auto found = achieved_by_staff.find(id);
        auto achieved = found == achieved_by_staff.end() ? 0 : found->second;
        if (target == 0 && achieved == 0) continue;
        table.rows.push_back({text_cell(staff.get_text(1)), value_cell(target), value_cell(achieved),
                              value_cell(target >= 1 ? basis_points(achieved, target) : 0)});
    }
    return table;
}

// Every serial ever recorded, whatever its status; no filter applies. A serial sold and then
// returned still shows the invoice that sold it.
Result<Table> serials_rows(db::Db& db, const repo::ReportFilter& filter) {
    constexpr const char* sql =
        "SELECT s.serial, p.name, s.status, COALESCE(po.po_no, ''), COALESCE(su.company_name, ''), "
        "COALESCE(i.invoice_no, ''), COALESCE(i.business_date, ''), COALESCE(cu.name, '') "
        "FROM serials s JOIN product_variants v ON v.id = s.variant_id JOIN products p ON p.id = v.product_id "
        "LEFT JOIN purchase_order_items poi ON poi.id = s.purchase_order_item_id "
        "LEFT JOIN purchase_orders po ON po.id = poi.po_id LEFT JOIN suppliers su ON su.id = po.supplier_id "
        "LEFT JOIN invoice_items it ON it.id = s.invoice_item_id LEFT JOIN invoices i ON i.id = it.invoice_id "
        "LEFT JOIN customers cu ON cu.id = i.customer_id ORDER BY p.name, s.serial_key";
    return query_table(db, sql, filter,
                       {plain("serial", ColKind::text), plain("product", ColKind::text),
                        plain("status", ColKind::text), plain("po", ColKind::text), plain("supplier", ColKind::text),
                        plain("invoice", ColKind::text), plain("soldOn", ColKind::date),
                        plain("customer", ColKind::text)});
}

// Only lines of products with a tyre size.
Result<Table> tyre_sizes_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const std::string product_keys = repo::sql_concat(
        "SELECT p.id, ts.width || '/' || ts.profile || 'R' || ts.rim FROM products p "
        "JOIN tyre_specs ts ON ts.product_id = p.id WHERE ",
        repo::kProductFilter);
    return product_keyed_sales_rows(db, filter, product_keys, false, "tyreSize");
}

Result<Table> parts_by_vehicle_rows(db::Db& db, const repo::ReportFilter& filter) {
    return grouped_sales_rows(
        db, filter, "COALESCE(NULLIF(TRIM(COALESCE(veh.make, '') || ' ' || COALESCE(veh.model, '')), ''), '\u2014')",
        "LEFT JOIN vehicles veh ON veh.id = i.vehicle_id",
        "AND EXISTS (SELECT 1 FROM part_numbers pn WHERE pn.product_id = it.product_id)", "vehicle");
}

Result<Table> variants_rows(db::Db& db, const repo::ReportFilter& filter) {
    return grouped_sales_rows(db, filter,
                              "p.name || ' (' || TRIM(pv.option1_value || CASE WHEN pv.option1_value <> '' AND "
                              "pv.option2_value <> '' THEN ' / ' ELSE '' END || pv.option2_value) || ')'",
                              "JOIN product_variants pv ON pv.id = it.variant_id", "AND pv.is_default = 0", "variant");
}

// Supplies at today's cost: each supply's quantity per package rounded on its own, then the line's
// quantity times that unit cost rounded per line. A line redeemed with a membership wash has a live
// membership_usage row; the ids are gathered once rather than looked up per line, since
// membership_usage has no index on the line.
std::string wash_packages_sql(LineWalk walk) {
    const std::string unit_supplies = repo::sql_concat(
        "COALESCE((SELECT SUM(", repo::rounded_product_sql("ps.qty_milli", "sv.cost_paisa"),
        ") FROM package_supplies ps JOIN product_variants sv ON sv.id = ps.supply_variant_id "
        "WHERE ps.product_id = it.product_id), 0)");
    return repo::sql_concat(
        "SELECT COALESCE(p.name, it.description), SUM(it.qty_milli), "
        "SUM(CASE WHEN it.id IN (SELECT invoice_item_id FROM membership_usage WHERE reversed_at IS NULL) "
        "THEN it.qty_milli ELSE 0 END), SUM(it.line_total_paisa), SUM(",
        repo::rounded_product_sql("it.qty_milli", unit_supplies), ") FROM ", invoice_lines_join(walk),
        " LEFT JOIN products p ON p.id = it.product_id WHERE ", repo::kInvoiceFilter, " AND ", repo::kProductFilter,
        " AND it.kind = 'package' GROUP BY it.product_id ORDER BY SUM(it.line_total_paisa) DESC, 1");
}

Result<Table> wash_packages_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const WalkSql sql = sql_for_walks(&wash_packages_sql);
    Table table{{plain("package", ColKind::text), totalled("qty", ColKind::qty),
                 totalled("fromMemberships", ColKind::qty), totalled("sales", ColKind::money),
                 totalled("supplies", ColKind::money)},
                {}};
    table.rows = TRY(query_rows(db, TRY(walk_sql(db, filter, sql)), filter, table.columns));
    table.columns.push_back(totalled("profit", ColKind::money));
    table.columns.push_back(plain("margin", ColKind::percent));
    for (auto& row : table.rows) {
        auto sales = *row[3].value;
        auto profit = sales - *row[4].value;
        row.push_back(value_cell(profit));
        row.push_back(value_cell(basis_points(profit, sales)));
    }
    return table;
}

// Washes used count every membership of the plan (bought in the range or earlier); the active
// count and the washes left describe now.
std::string memberships_sql(LineWalk walk) {
    return repo::sql_concat(
        "SELECT COALESCE(p.name, it.description), SUM(it.qty_milli), SUM(it.line_total_paisa), "
        "COALESCE((SELECT SUM(mu.count) FROM membership_usage mu JOIN memberships m ON m.id = mu.membership_id "
        "WHERE m.plan_product_id = p.id AND mu.reversed_at IS NULL AND mu.used_on BETWEEN :from AND :to), 0), "
        "(SELECT COUNT(*) FROM memberships m WHERE m.plan_product_id = p.id AND m.status = 'active'), "
        "COALESCE((SELECT SUM(COALESCE(m.washes_total, 0) - m.washes_used) FROM memberships m "
        "WHERE m.plan_product_id = p.id AND m.status = 'active' AND m.kind = 'count'), 0) "
        "FROM ", invoice_lines_join(walk), " LEFT JOIN products p ON p.id = it.product_id WHERE ", repo::kInvoiceFilter,
        " AND ", repo::kProductFilter,
        " AND it.kind = 'membership' GROUP BY p.id ORDER BY SUM(it.line_total_paisa) DESC, 1");
}

Result<Table> memberships_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const WalkSql sql = sql_for_walks(&memberships_sql);
    return query_table(db, TRY(walk_sql(db, filter, sql)), filter,
                       {plain("plan", ColKind::text), totalled("qty", ColKind::qty), totalled("sales", ColKind::money),
                        totalled("washesUsed", ColKind::count), plain("activeNow", ColKind::count),
                        plain("washesLeft", ColKind::count)});
}

// Labour lines are service lines without a product, so any product restriction leaves none. The
// staff restriction picks bills by their staff, not by the line's mechanic.
std::string labour_sql(LineWalk walk) {
    return repo::sql_concat(
        "SELECT COALESCE(s.name, '\u2014'), COUNT(*), COUNT(DISTINCT i.job_card_id), SUM(it.line_total_paisa) FROM ",
        invoice_lines_join(walk),
        " LEFT JOIN products p ON p.id = it.product_id LEFT JOIN staff s ON s.id = it.staff_id WHERE ",
        repo::kInvoiceFilter, " AND ", repo::kProductFilter,
        " AND it.kind = 'service' AND it.product_id IS NULL GROUP BY it.staff_id "
        "ORDER BY SUM(it.line_total_paisa) DESC, 1");
}

Result<Table> labour_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const WalkSql sql = sql_for_walks(&labour_sql);
    return query_table(db, TRY(walk_sql(db, filter, sql)), filter,
                       {plain("mechanic", ColKind::text), totalled("lines", ColKind::count),
                        totalled("jobs", ColKind::count), totalled("labour", ColKind::money)});
}

// Only bills the coupon actually discounted; deleted coupons keep their rows.
Result<Table> coupons_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const std::string sql = repo::sql_concat(
        "SELECT c.code, COUNT(*), SUM(i.coupon_discount_paisa), SUM(i.total_paisa) "
        "FROM invoices i JOIN coupons c ON c.id = i.coupon_id WHERE ",
        repo::kInvoiceFilter,
        " AND i.coupon_discount_paisa > 0 GROUP BY c.id ORDER BY SUM(i.coupon_discount_paisa) DESC, c.code");
    return query_table(db, sql, filter,
                       {plain("coupon", ColKind::text), totalled("bills", ColKind::count),
                        totalled("discount", ColKind::money), totalled("sales", ColKind::money)});
}

// Bills of named customers that touched loyalty points. Points earned cover all the customer's
// live bills of the range: the user and staff restrictions do not narrow them.
Result<Table> loyalty_rows(db::Db& db, const repo::ReportFilter& filter) {
    static const std::string sql = repo::sql_concat(
        "SELECT cu.name, COUNT(*), "
        "COALESCE((SELECT SUM(lt.points) FROM invoices e JOIN loyalty_transactions lt ON lt.invoice_id = e.id "
        "WHERE e.customer_id = i.customer_id AND e.deleted_at IS NULL AND e.business_date BETWEEN :from AND :to "
        "AND lt.kind = 'earn'), 0), "
        "SUM(i.loyalty_points_redeemed), SUM(i.loyalty_discount_paisa), "
        "COALESCE((SELECT la.points_balance FROM loyalty_accounts la WHERE la.customer_id = i.customer_id), 0) "
        "FROM invoices i JOIN customers cu ON cu.id = i.customer_id WHERE ",
        repo::kInvoiceFilter,
        " AND EXISTS (SELECT 1 FROM loyalty_transactions lt WHERE lt.invoice_id = i.id) "
        "GROUP BY i.customer_id ORDER BY SUM(i.total_paisa) DESC, 1");
    return query_table(db, sql, filter,
                       {plain("customer", ColKind::text), totalled("bills", ColKind::count),
                        totalled("pointsEarned", ColKind::count), totalled("pointsRedeemed", ColKind::count),
                        totalled("discount", ColKind::money), plain("pointsNow", ColKind::count)});
}

// An exchange without a new bill is not listed.
Result<Table> exchanges_rows(db::Db& db, const repo::ReportFilter& filter) {
    constexpr const char* sql =
        "SELECT e.business_date, o.invoice_no, r.return_no, n.invoice_no, COALESCE(cu.name, ''), r.total_paisa, "
        "n.total_paisa, e.difference_paisa, e.settlement FROM exchanges e "
        "JOIN invoices o ON o.id = e.original_invoice_id JOIN returns r ON r.id = e.return_id "
        "JOIN invoices n ON n.id = e.new_invoice_id LEFT JOIN customers cu ON cu.id = r.customer_id "
        "WHERE e.business_date BETWEEN :from AND :to AND r.deleted_at IS NULL "
        "AND (:customer IS NULL OR r.customer_id = :customer) AND (:user IS NULL OR e.created_by = :user) "
        "ORDER BY e.business_date, e.id";
    return query_table(db, sql, filter,
                       {plain("date", ColKind::date), plain("invoice", ColKind::text),
                        plain("creditNote", ColKind::text), plain("newInvoice", ColKind::text),
                        plain("customer", ColKind::text), totalled("returned", ColKind::money),
                        totalled("newBill", ColKind::money), totalled("difference", ColKind::money),
                        plain("settlement", ColKind::text)});
}

}  // namespace

void register_staff_module_reports(ReportRegistry& registry) {
    registry.add(ReportId::commission, &commission_rows);
    registry.add(ReportId::targets, &targets_rows);
    registry.add(ReportId::serials, &serials_rows);
    registry.add(ReportId::tyre_sizes, &tyre_sizes_rows);
    registry.add(ReportId::parts_by_vehicle, &parts_by_vehicle_rows);
    registry.add(ReportId::wash_packages, &wash_packages_rows);
    registry.add(ReportId::memberships, &memberships_rows);
    registry.add(ReportId::labour, &labour_rows);
    registry.add(ReportId::coupons, &coupons_rows);
    registry.add(ReportId::loyalty, &loyalty_rows);
    registry.add(ReportId::exchanges, &exchanges_rows);
    registry.add(ReportId::variants, &variants_rows);
}

}  // namespace tdm::reports
