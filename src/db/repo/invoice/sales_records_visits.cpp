/*
 * Answers four look-ups for a chosen customer or vehicle, each with one fixed SELECT on the
 * caller's locked connection. The single answers come back through query_int or query_text as an
 * optional; the two lists step a prepared statement and fill one struct per row. The functions
 * share no state and can be called in any order. Row columns are read by position, so a SELECT
 * list and the reads that follow it have to change together.
 */
#include "db/repo/invoice/sales_records_visits.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kLastOfVehicle =
    "SELECT id FROM invoices WHERE vehicle_id = ?1 AND deleted_at IS NULL ORDER BY seq DESC LIMIT 1";
constexpr std::string_view kLastOfCustomer =
    "SELECT id FROM invoices WHERE customer_id = ?1 AND deleted_at IS NULL ORDER BY seq DESC LIMIT 1";
// Both joins are inner, so a vehicle with no last oil recorded gives no row. Deletion marks are
// not looked at: a product since deleted still gives its name.
constexpr std::string_view kLastOil =
    "SELECT p.name FROM vehicles v JOIN product_variants pv ON pv.id = v.last_oil_variant_id "
    "JOIN products p ON p.id = pv.product_id WHERE v.id = ?1";
// The CASE has no ELSE, so washes left is NULL for every kind but 'count'. A total of 10 with 3
// used gives 7, and a NULL total counts as 0. The end date is inclusive: a membership ending on
// the business date is still listed, and one without an end date passes at any date.
constexpr std::string_view kUsableMemberships =
    "SELECT m.id, p.name, m.kind, CASE WHEN m.kind = 'count' THEN COALESCE(m.washes_total, 0) - m.washes_used END, "
    "m.ends_on, v.reg_no FROM memberships m JOIN products p ON p.id = m.plan_product_id "
    "LEFT JOIN vehicles v ON v.id = m.vehicle_id "
    "WHERE m.customer_id = ?1 AND m.status = 'active' AND (m.ends_on IS NULL OR m.ends_on >= ?2) ORDER BY m.id";
// The LEFT JOINs keep a fitted tyre whose variant or product row is not found; its name is then
// empty. The CASE turns position codes into a rank, since sorting the text itself would put F
// before FL. The id settles the order within one position.
constexpr std::string_view kFittedTyres =
    "SELECT f.position, COALESCE(p.name, ''), f.fitted_on, f.odometer_km FROM vehicle_tyres_fitted f "
    "LEFT JOIN product_variants pv ON pv.id = f.variant_id LEFT JOIN products p ON p.id = pv.product_id "
    "WHERE f.vehicle_id = ?1 AND f.removed_on IS NULL "
    "ORDER BY CASE f.position WHEN 'FL' THEN 1 WHEN 'FR' THEN 2 WHEN 'RL' THEN 3 WHEN 'RR' THEN 4 "
    "WHEN 'F' THEN 5 WHEN 'R' THEN 6 ELSE 7 END, f.id";

}  // namespace

Result<std::optional<std::int64_t>> last_invoice_id(db::Db& db, std::optional<std::int64_t> vehicle_id,
                                                    std::optional<std::int64_t> customer_id) {
    TDM_REQUIRES_LOCK(db);
    // The vehicle decides alone: when it has no live invoice the answer is none, without falling
    // back to the customer.
    if (vehicle_id) return db.query_int(kLastOfVehicle, *vehicle_id);
    if (customer_id) return db.query_int(kLastOfCustomer, *customer_id);
    return std::optional<std::int64_t>();
}

Result<std::optional<std::string>> last_oil_name(db::Db& db, std::int64_t vehicle_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kLastOil, vehicle_id);
}

Result<std::vector<MembershipRow>> list_usable_memberships(db::Db& db, std::int64_t customer_id,
                                                           const std::string& business_date) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kUsableMemberships));
    s.bind_all(customer_id, business_date);
    std::vector<MembershipRow> rows;
    while (TRY(s.step())) {
        db::RowReader r(s);
        MembershipRow row;
        row.id = r.integer();
        row.plan = r.text();
        row.kind = r.text();
        row.washesLeft = r.opt_integer();
        row.endsOn = r.opt_text();
        row.regNo = r.opt_text();
        // An error here leaves the function before the row is added, so the caller gets either the
        // whole list or an error.
        TRY(r.done("memberships"));
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<std::vector<FittedTyre>> list_fitted_tyres(db::Db& db, std::int64_t vehicle_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kFittedTyres));
    s.bind_all(vehicle_id);
    std::vector<FittedTyre> rows;
    while (TRY(s.step())) {
        db::RowReader r(s);
        FittedTyre tyre;
        tyre.position = r.text();
        tyre.name = r.text();
        tyre.fittedOn = r.text();
        tyre.odometerKm = r.opt_integer();
        TRY(r.done("vehicle_tyres_fitted"));
        rows.push_back(std::move(tyre));
    }
    return rows;
}

}  // namespace tdm::repo
