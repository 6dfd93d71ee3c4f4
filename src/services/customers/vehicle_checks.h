// The checks a vehicle passes before it is saved, and the clean-up that goes with them.
//
// Invariants:
//  1. The checks run in a fixed order and the first failure wins: the registration, the mileage
//     figures, the model year, then the other texts in field order.
//  2. Nothing is read from the database.
#pragma once

#include "core/result.h"
#include "db/repo/customers/customers.h"

namespace tdm::customers {

// The vehicle with its registration in canonical form and its texts trimmed; or the Validation
// error of the first check that fails: a registration of at least two letters or digits
// ("errors.regRequired"), an odometer of 0..5,000,000 km and an interval of 1..100,000 km
// ("errors.mileage"), a model year of 1950..2100 ("errors.modelYear").
Result<repo::VehicleData> check_vehicle_data(const repo::VehicleData& input);

}  // namespace tdm::customers
