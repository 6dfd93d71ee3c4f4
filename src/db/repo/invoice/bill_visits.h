// What a bill records as a visit: the customer's first and last visit dates, the vehicle's visit
// fields (last visit, odometer, service interval, next due, last oil) and the bill's one row in
// the vehicle's mileage log (source "invoice").
//
// Invariants:
//  1. A customer's first visit date, once set, stays; the last visit date only moves forward.
//  2. A vehicle's stored values are kept where the bill brings none.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// REQUIRES: inside the caller's write transaction.
Result<void> update_customer_visit_dates(db::Db& db, std::int64_t customer_id, const std::string& business_date);

// The vehicle's fields a bill sets; last oil is the variant of the bill's first line with an oil
// grade, read from its stored lines.
// REQUIRES: inside the caller's write transaction.
struct VehicleVisit {
    std::int64_t vehicleId = 0;
    std::string visitDate;
    std::optional<std::int64_t> odometerKm;
    std::optional<std::int64_t> intervalKm;
    std::optional<std::int64_t> nextDueKm;
    std::optional<std::string> expectedVisitDate;
    std::optional<std::int64_t> dailyKm;
    std::int64_t invoiceId = 0;
};
Result<void> update_vehicle_visit(db::Db& db, const VehicleVisit& visit, const std::string& now_text,
                                  std::int64_t user_id);

Result<void> delete_invoice_mileage(db::Db& db, std::int64_t invoice_id);
// REQUIRES: inside the caller's write transaction.
Result<void> insert_invoice_mileage(db::Db& db, std::int64_t vehicle_id, const std::string& business_date,
                                    std::int64_t odometer_km, std::int64_t invoice_id, const std::string& now_text);

}  // namespace tdm::repo
