// What a bill reads about the parties and places it names: the customer's kind, tax numbers and
// credit limit, the vehicle's owner, mileage log and own km per day, the staff record of a user,
// and the shop's selling warehouse.
//
// REQUIRES (all): connection locked (and a save's write transaction open when saving). Nothing here
// writes; a missing row gives an empty answer where said.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// A live customer as a bill checks it; tax numbers are "" when not stored.
struct CustomerBillFacts {
    std::string kind;  // 'individual', 'company' or 'walkin'
    std::string ntn;
    std::string gstNumber;
    std::optional<std::int64_t> creditLimitPaisa;
};

struct VehicleOwnerFacts {
    std::optional<std::int64_t> customerId;
    std::optional<std::int64_t> lastOdometerKm;
};

// One reading of a vehicle's mileage log.
struct MileageReading {
    std::string businessDate;
    std::int64_t odometerKm = 0;
};

// None for a missing or deleted customer.
Result<std::optional<CustomerBillFacts>> customer_bill_facts_row(db::Db& db, std::int64_t customer_id);
// None for a missing or deleted vehicle.
Result<std::optional<VehicleOwnerFacts>> live_vehicle_owner(db::Db& db, std::int64_t vehicle_id);
// The earliest reading logged between 365 and 7 days before the business date, leaving out the
// reading of `except_invoice_id`; none when there is no such reading.
Result<std::optional<MileageReading>> earliest_recent_mileage_reading(db::Db& db, std::int64_t vehicle_id,
                                                                      const std::string& business_date,
                                                                      std::optional<std::int64_t> except_invoice_id);
// The vehicle's own km per day (none when not set); none at the outer level for a missing vehicle.
Result<std::optional<std::optional<std::int64_t>>> vehicle_own_daily_km(db::Db& db, std::int64_t vehicle_id);
// The live staff record linked to the user, or none.
Result<std::optional<std::int64_t>> live_staff_of_user(db::Db& db, std::int64_t user_id);

}  // namespace tdm::repo
