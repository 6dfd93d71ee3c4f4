// find_vehicle, save_vehicle, delete_vehicle.
#include "commands/vehicles.h"

#include "commands/write.h"
#include "core/text_checks.h"
#include "db/repo/soft_delete.h"
#include "services/audit.h"
#include "services/modules.h"
#include "core/plate.h"

namespace tdm::commands::vehicles {

namespace {

constexpr std::int64_t kLargestOdometerKm = 5'000'000;
constexpr std::int64_t kLargestIntervalKm = 100'000;
constexpr std::int64_t kEarliestModelYear = 1950;
constexpr std::int64_t kLatestModelYear = 2100;

bool outside(const std::optional<std::int64_t>& value, std::int64_t low, std::int64_t high) {
    return value && (*value < low || *value > high);
}

// The checks in their fixed order (the first failure wins) and the cleaned record: the
// registration in its canonical form, the texts trimmed.
Result<repo::VehicleData> clean_vehicle(const repo::VehicleData& in) {
    repo::VehicleData out = in;
    std::string typed = TRY(require_text(in.regNo, text_limits::kVehicleRegNo, "errors.regRequired"));
    auto reg = plate::normalize_reg_no(typed);
    if (reg.vehicle_key.size() < 2) return AppError::validation("errors.regRequired");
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

// A key belongs to one live vehicle across all customers; the vehicle being edited may keep it.
Result<void> check_key_free(db::Db& db, const std::string& reg_no, std::optional<std::int64_t> id) {
    auto holder = TRY(repo::vehicle_by_key(db, reg_no));
    if (holder && (!id || holder->vehicle.id != *id)) return AppError::validation("errors.vehicleTaken");
    return {};
}

}  // namespace

Result<std::optional<repo::VehicleLookup>> find_vehicle(AppState& state, std::string regNo) {
    auto conn = state.lock_db();
    TRY(modules::require_module(*conn, Module::vehicles));
    return repo::vehicle_by_key(*conn, regNo);
}

Result<repo::CustomerDetail> save_vehicle(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                          repo::VehicleData input) {
    repo::VehicleData data = TRY(clean_vehicle(input));
    return run_write(state, caller, Module::vehicles, [&](WriteScope& w) -> Result<repo::CustomerDetail> {
        TRY(repo::load_customer_detail(w.db, data.customerId));
        TRY(check_key_free(w.db, data.regNo, id));
        audit::AuditEntry entry{"create", "vehicle", 0, std::nullopt, wire::write(data), std::nullopt};
        if (id) {
            auto stored = TRY(repo::vehicle_by_id(w.db, *id));
            TRY(repo::update_vehicle(w.db, *id, data, w.at, caller.user.id));
            entry.action = "update";
            entry.entityId = *id;
            entry.before = wire::write(stored.data);
        } else {
            entry.entityId = TRY(repo::insert_vehicle(w.db, data, w.at, caller.user.id));
        }
        TRY(w.audit(entry));
        return repo::load_customer_detail(w.db, data.customerId);
    });
}

Result<repo::CustomerDetail> delete_vehicle(AppState& state, const Caller& caller, std::int64_t id,
                                            std::string reason) {
    std::string why = TRY(require_reason(reason));
    return run_write(state, caller, Module::vehicles, [&](WriteScope& w) -> Result<repo::CustomerDetail> {
        auto stored = TRY(repo::vehicle_by_id(w.db, id));
        TRY(repo::soft_delete(w.db, repo::SoftDeleteTable::vehicles, id, w.at, caller.user.id, why));
        TRY(w.audit({"delete", "vehicle", id, wire::write(stored.data), std::nullopt, why}));
        // An owner that is gone fails the command, and the deletion with it.
        return repo::load_customer_detail(w.db, stored.data.customerId);
    });
}

}  // namespace tdm::commands::vehicles
