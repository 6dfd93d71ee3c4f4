/*
 * Saves and deletes customers' vehicles, with an audit entry for each change. A save confirms the
 * customer and the registration before it writes; both paths read the stored vehicle before
 * changing it, since the audit and the caller need its earlier state.
 */
#include "services/customers/vehicle_records.h"

#include "core/wire.h"
#include "db/contracts.h"
#include "db/repo/soft_delete.h"
#include "services/audit.h"

namespace tdm::customers {

namespace {

// A key belongs to one live vehicle across all customers; the vehicle being edited may keep it.
Result<void> check_key_free(db::Db& db, const std::string& reg_no, std::optional<std::int64_t> id) {
    auto holder = TRY(repo::vehicle_by_key(db, reg_no));
    // A new vehicle has no id, so any holder blocks it. Vehicle 5 may be saved with a key it holds
    // itself, but not with one held by vehicle 8.
    if (holder && (!id || holder->vehicle.id != *id)) return AppError::validation("errors.vehicleTaken");
    return {};
}

}  // namespace

Result<SavedVehicle> save_vehicle(db::Db& db, std::optional<std::int64_t> id, const repo::VehicleData& data,
                                  const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // Loaded only for its error: a vehicle cannot be saved for a customer that is not found.
    TRY(repo::load_customer_detail(db, data.customerId));
    TRY(check_key_free(db, data.regNo, id));
    SavedVehicle saved;
    if (id) {
        auto stored = TRY(repo::vehicle_by_id(db, *id));
        TRY(repo::update_vehicle(db, *id, data, at, user_id));
        saved.id = *id;
        saved.before = std::move(stored.data);
    } else {
        saved.id = TRY(repo::insert_vehicle(db, data, at, user_id));
    }
    // Starts as a creation and becomes an update below when there was an earlier state.
    audit::AuditEntry entry{"create", "vehicle", saved.id, std::nullopt, wire::write(data), std::nullopt};
    if (saved.before) {
        entry.action = "update";
        entry.before = wire::write(*saved.before);
    }
    TRY(audit::write_audit(db, at, user_id, entry));
    return saved;
}

Result<repo::Vehicle> delete_vehicle(db::Db& db, std::int64_t id, const std::string& why, const std::string& at,
                                     std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // An unknown id stops here, before the deletion.
    auto stored = TRY(repo::vehicle_by_id(db, id));
    TRY(repo::soft_delete(db, repo::SoftDeleteTable::vehicles, id, at, user_id, why));
    TRY(audit::write_audit(db, at, user_id, {"delete", "vehicle", id, wire::write(stored.data), std::nullopt, why}));
    return stored;
}

}  // namespace tdm::customers
