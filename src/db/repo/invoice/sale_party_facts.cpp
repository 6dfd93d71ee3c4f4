/*
 * Looks up the facts a bill needs about its customer, vehicle and staff user, one query per
 * function. Each function requires the connection lock, binds its ids and takes at most one row,
 * returning an empty optional when none matches. Multi-column rows are read in SELECT order.
 * Customer, owner and staff lookups skip deleted records, while the daily distance lookup goes by
 * id alone.
 */
#include "db/repo/invoice/sale_party_facts.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {
namespace {

constexpr const char* kCustomerBillFacts =
    "SELECT kind, ntn, gst_number, credit_limit_paisa FROM customers WHERE id = ?1 AND deleted_at IS NULL";
constexpr const char* kVehicleOwner =
    "SELECT customer_id, last_odometer_km FROM vehicles WHERE id = ?1 AND deleted_at IS NULL";
// Both ends of the window are included: for 2025-03-10 it runs from 2024-03-10 to 2025-03-03. IS
// compares source_id null-safely. With no invoice to leave out, source_id 12 IS NULL is false and
// the reading stays; with = the test would be NULL and every invoice reading would be dropped. On
// a shared earliest date the lowest id wins.
constexpr const char* kEarliestReading =
    "SELECT business_date, odometer_km FROM vehicle_mileage_log "
    "WHERE vehicle_id = ?1 AND business_date >= date(?2, '-365 days') AND business_date <= date(?2, '-7 days') "
    "AND NOT (source_type = 'invoice' AND source_id IS ?3) ORDER BY business_date, id LIMIT 1";
// Has no deleted_at test, unlike kVehicleOwner, so a deleted vehicle still gives its figure.
constexpr const char* kVehicleDailyKm = "SELECT daily_km FROM vehicles WHERE id = ?1";
constexpr const char* kStaffOfUser = "SELECT id FROM staff WHERE user_id = ?1 AND deleted_at IS NULL LIMIT 1";

}  // namespace

Result<std::optional<CustomerBillFacts>> customer_bill_facts_row(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kCustomerBillFacts));
    stmt.bind_all(customer_id);
    if (!TRY(stmt.step())) return std::optional<CustomerBillFacts>();
    db::RowReader r(stmt);
    CustomerBillFacts facts;
    facts.kind = r.text();
    // A NULL tax number becomes "", so callers test for emptiness only. The credit limit stays
    // optional, which keeps a NULL limit distinct from a limit of 0.
    facts.ntn = r.opt_text().value_or("");
    facts.gstNumber = r.opt_text().value_or("");
    facts.creditLimitPaisa = r.opt_integer();
    TRY(r.done("customers"));
    return std::optional<CustomerBillFacts>(std::move(facts));
}

Result<std::optional<VehicleOwnerFacts>> live_vehicle_owner(db::Db& db, std::int64_t vehicle_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kVehicleOwner));
    stmt.bind_all(vehicle_id);
    if (!TRY(stmt.step())) return std::optional<VehicleOwnerFacts>();
    db::RowReader r(stmt);
    VehicleOwnerFacts facts;
    facts.customerId = r.opt_integer();
    facts.lastOdometerKm = r.opt_integer();
    TRY(r.done("vehicles"));
    return std::optional<VehicleOwnerFacts>(facts);
}

Result<std::optional<MileageReading>> earliest_recent_mileage_reading(db::Db& db, std::int64_t vehicle_id,
                                                                      const std::string& business_date,
                                                                      std::optional<std::int64_t> except_invoice_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kEarliestReading));
    stmt.bind_all(vehicle_id, business_date, except_invoice_id);
    if (!TRY(stmt.step())) return std::optional<MileageReading>();
    db::RowReader r(stmt);
    MileageReading reading;
    reading.businessDate = r.text();
    reading.odometerKm = r.integer();
    TRY(r.done("vehicle_mileage_log"));
    return std::optional<MileageReading>(std::move(reading));
}

// Three answers are possible: an empty outer optional for no such vehicle, an empty inner one when
// daily_km is NULL, and otherwise the number. Callers must test the outer level first.
Result<std::optional<std::optional<std::int64_t>>> vehicle_own_daily_km(db::Db& db, std::int64_t vehicle_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kVehicleDailyKm));
    stmt.bind_all(vehicle_id);
    if (!TRY(stmt.step())) return std::optional<std::optional<std::int64_t>>();
    db::RowReader r(stmt);
    auto daily_km = r.opt_integer();
    TRY(r.done("vehicles"));
    // Naming the nested type wraps even an empty daily_km in a filled outer optional, so an unset
    // figure is not taken for an absent vehicle.
    return std::optional<std::optional<std::int64_t>>(daily_km);
}

Result<std::optional<std::int64_t>> live_staff_of_user(db::Db& db, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kStaffOfUser, user_id);
}

}  // namespace tdm::repo
