// Saving and deleting a customer's vehicle. A registration belongs to one live vehicle across all
// customers.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/customers/customers.h"

namespace tdm::customers {

struct SavedVehicle {
    std::int64_t id = 0;
    std::optional<repo::VehicleData> before;  // the vehicle as it was, for an edit
};
// Creates (no id) or updates the vehicle from `data` as check_vehicle_data answered it, for a live
// customer (NotFound otherwise); "errors.vehicleTaken" when another live vehicle holds the
// registration. Writes one "create" or "update" audit entry.
Result<SavedVehicle> save_vehicle(db::Db& db, std::optional<std::int64_t> id, const repo::VehicleData& data,
                                  const std::string& at, std::int64_t user_id);

// Soft-deletes the vehicle (NotFound for none) with one "delete" audit entry and answers it as it
// was.
Result<repo::Vehicle> delete_vehicle(db::Db& db, std::int64_t id, const std::string& why, const std::string& at,
                                     std::int64_t user_id);

}  // namespace tdm::customers
