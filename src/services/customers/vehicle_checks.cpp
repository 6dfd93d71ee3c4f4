/*
 * Checks a vehicle as typed and answers a cleaned copy, leaving the input untouched. The
 * registration is normalized early, because its key decides whether it is acceptable, and the
 * canonical form replaces the typed one in the copy.
 */
#include "services/customers/vehicle_checks.h"

#include "core/plate.h"
#include "core/text_checks.h"

namespace tdm::customers {

namespace {

constexpr std::int64_t kLargestOdometerKm = 5'000'000;
constexpr std::int64_t kLargestIntervalKm = 100'000;
constexpr std::int64_t kEarliestModelYear = 1950;
constexpr std::int64_t kLatestModelYear = 2100;

// Both bounds are allowed values, and an absent value passes, so the figures may be left empty.
bool outside(const std::optional<std::int64_t>& value, std::int64_t low, std::int64_t high) {
    return value && (*value < low || *value > high);
}

}  // namespace

Result<repo::VehicleData> check_vehicle_data(const repo::VehicleData& in) {
    repo::VehicleData out = in;
    std::string typed = TRY(require_text(in.regNo, text_limits::kVehicleRegNo, "errors.regRequired"));
    auto reg = plate::normalize_reg_no(typed);
    // Measures the key, not the typed text: "--A" has three characters but only one that counts.
    if (reg.vehicle_key.size() < 2) return AppError::validation("errors.regRequired");
    // An odometer may read 0, but an interval starts at 1.
    if (outside(in.lastOdometerKm, 0, kLargestOdometerKm) || outside(in.intervalKm, 1, kLargestIntervalKm)) {
        return AppError::validation("errors.mileage");
    }
    if (outside(in.modelYear, kEarliestModelYear, kLatestModelYear)) return AppError::validation("errors.modelYear");
    out.make = TRY(require_max_len(in.make, text_limits::kVehicleMake));
    out.model = TRY(require_max_len(in.model, text_limits::kVehicleModel));
    out.color = TRY(require_max_len(in.color, text_limits::kVehicleColor));
    out.notes = TRY(require_max_len(in.notes, text_limits::kVehicleNotes));
    out.regNo = reg.reg_no;
    return out;
}

}  // namespace tdm::customers
