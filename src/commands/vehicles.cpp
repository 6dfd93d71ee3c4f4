// find_vehicle, save_vehicle, delete_vehicle.
#include "commands/vehicles.h"

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "services/customers/vehicle_checks.h"
#include "services/customers/vehicle_records.h"
#include "services/modules.h"

namespace tdm::commands::vehicles_commands {

// A plain read: it opens no write transaction and passes no clock gate, so a lookup does not
// depend on a confirmed clock.
Result<std::optional<repo::VehicleLookup>> find_vehicle(AppState& state, std::string regNo) {
    auto conn = state.lock_db();
    // The writers get this check from run_write; a read has to make it itself, and only after the
    // lock, because it needs the connection.
    TRY(modules::require_module(*conn, Module::vehicles));
    return repo::vehicle_by_key(*conn, regNo);
}

Result<repo::CustomerDetail> save_vehicle(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                          repo::VehicleData input) {
    // Checked before the lock is taken, so refused data never opens a transaction. Bad data is
    // therefore reported even while the module is off.
    repo::VehicleData data = TRY(tdm::customers::check_vehicle_data(input));
    return run_write(state, caller, Module::vehicles, [&](WriteScope& w) -> Result<repo::CustomerDetail> {
        TRY(tdm::customers::save_vehicle(w.db, id, data, w.at, caller.user.id));
        // Read inside the same transaction, so the answer already shows the saved vehicle. If this
        // load fails, run_write returns without a commit and the save is undone.
        return repo::load_customer_detail(w.db, data.customerId);
    });
}

Result<repo::CustomerDetail> delete_vehicle(AppState& state, const Caller& caller, std::int64_t id,
                                            std::string reason) {
    std::string why = TRY(require_reason(reason));
    return run_write(state, caller, Module::vehicles, [&](WriteScope& w) -> Result<repo::CustomerDetail> {
        // The command receives only the vehicle's id; the owner to load comes from the record the
        // deletion hands back.
        const auto stored = TRY(tdm::customers::delete_vehicle(w.db, id, why, w.at, caller.user.id));
        // An owner that is gone fails the command, and the deletion with it.
        return repo::load_customer_detail(w.db, stored.data.customerId);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // Deleting asks for kManager where saving asks for kSession. The names in braces follow the
    // order of the parameters after state and caller.
    return {
        bind_command<&find_vehicle>("find_vehicle", kSession, {"regNo"}).reads(),
        bind_command<&save_vehicle>("save_vehicle", kSession, {"id", "input"})
            .writing(stale::join({stale::customer(), {"jobBoard"}})),
        bind_command<&delete_vehicle>("delete_vehicle", kManager, {"id", "reason"})
            .writing(stale::join({stale::customer(), {"jobBoard"}})),
    };
}

}  // namespace tdm::commands::vehicles_commands
