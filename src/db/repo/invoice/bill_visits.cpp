/*
 * Writes the traces a bill leaves on its customer and vehicle. Customer dates, vehicle fields and
 * the mileage log are updated by separate statements, which the caller combines in one
 * transaction. The vehicle update reads the bill's stored lines, so these must be written before
 * it runs.
 */
#include "db/repo/invoice/bill_visits.h"

#include "db/contracts.h"

namespace tdm::repo {

namespace {

// Both columns take the bill's date when they are still null. After that a bill dated before the
// stored last visit changes neither column, and first_visit_date is not moved back to it. MAX
// compares the stored values, so the date text must sort in calendar order.
constexpr const char* kCustomerVisit = "UPDATE customers SET first_visit_date = COALESCE(first_visit_date, ?2), "
                                       "last_visit_date = MAX(COALESCE(last_visit_date, ?2), ?2) WHERE id = ?1";
constexpr const char* kVehicleVisit =
    "UPDATE vehicles SET last_visit_date = ?2, last_odometer_km = COALESCE(?3, last_odometer_km), "
    "interval_km = COALESCE(?4, interval_km), next_due_km = COALESCE(?5, next_due_km), "
    "expected_visit_date = COALESCE(?6, expected_visit_date), daily_km = COALESCE(?7, daily_km), "
    "last_oil_variant_id = COALESCE((SELECT it.variant_id FROM invoice_items it "
    "JOIN products p ON p.id = it.product_id WHERE it.invoice_id = ?8 AND p.oil_grade <> '' "
    "ORDER BY it.line_no LIMIT 1), last_oil_variant_id), updated_at = ?9, updated_by = ?10 WHERE id = ?1";
// The source_type test is needed because source_id is an invoice id only for rows of that source;
// without it, rows from another source with the same number would go too.
constexpr const char* kDeleteMileage =
    "DELETE FROM vehicle_mileage_log WHERE source_type = 'invoice' AND source_id = ?1";
constexpr const char* kInsertMileage =
    "INSERT INTO vehicle_mileage_log (vehicle_id, business_date, odometer_km, source_type, source_id, created_at) "
    "VALUES (?1, ?2, ?3, 'invoice', ?4, ?5)";

}  // namespace

Result<void> update_customer_visit_dates(db::Db& db, std::int64_t customer_id, const std::string& business_date) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kCustomerVisit, customer_id, business_date);
}

Result<void> update_vehicle_visit(db::Db& db, const VehicleVisit& visit, const std::string& now_text,
                                  std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kVehicleVisit, visit.vehicleId, visit.visitDate, visit.odometerKm, visit.intervalKm, visit.nextDueKm,
                  visit.expectedVisitDate, visit.dailyKm, visit.invoiceId, now_text, user_id);
}

Result<void> delete_invoice_mileage(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kDeleteMileage, invoice_id);
}

Result<void> insert_invoice_mileage(db::Db& db, std::int64_t vehicle_id, const std::string& business_date,
                                    std::int64_t odometer_km, std::int64_t invoice_id, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kInsertMileage, vehicle_id, business_date, odometer_km, invoice_id, now_text);
}

}  // namespace tdm::repo
