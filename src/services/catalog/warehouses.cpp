/*
 * Adds or changes one warehouse and writes one audit entry for it. The name check comes first, so
 * a taken name is answered as such even while the module is off. Both paths leave the row's id in
 * saved_id for the audit entry and the answer.
 */
#include "services/catalog/warehouses.h"

#include "db/contracts.h"
#include "db/repo/catalog/lookups.h"
#include "services/audit.h"
#include "services/modules.h"

namespace tdm::catalog {

Result<std::int64_t> save_warehouse(db::Db& db, std::optional<std::int64_t> id, const std::string& name, bool is_active,
                                    const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // The id goes along so that a warehouse saved again under its present name does not clash with
    // itself.
    if (TRY(repo::warehouse_name_taken(db, name, id))) return AppError::validation("errors.warehouseTaken");
    std::int64_t saved_id = 0;
    if (id) {
        TRY(repo::update_warehouse(db, *id, name, is_active, at));
        saved_id = *id;
    } else {
        // Only adding a warehouse needs the module; renaming and switching never do.
        TRY(modules::require_module(db, Module::warehouses));
        saved_id = TRY(repo::insert_warehouse(db, name, at));
    }
    TRY(audit::write_audit(db, at, user_id,
                           {"save", "warehouse", saved_id, std::nullopt, Json{{"isActive", is_active}, {"name", name}},
                            std::nullopt}));
    return saved_id;
}

}  // namespace tdm::catalog
