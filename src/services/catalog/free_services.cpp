/*
 * Saves a free service on one of two paths, then writes the same kind of audit entry for both. The
 * row has already changed when the audit entry is written, so the caller must roll back on an
 * error.
 */
#include "services/catalog/free_services.h"

#include "db/contracts.h"
#include "db/repo/catalog/lookups.h"
#include "services/audit.h"

namespace tdm::catalog {

Result<std::int64_t> save_free_service(db::Db& db, std::optional<std::int64_t> id, const std::string& name,
                                       std::int64_t sort_order, bool is_active, const std::string& at,
                                       std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    std::int64_t saved_id = 0;
    if (id) {
        // A move or a switch resends the row's own name: names are checked on create only.
        TRY(repo::update_free_service(db, *id, name, sort_order, is_active, at));
        saved_id = *id;
    } else {
        if (TRY(repo::free_service_name_taken(db, name))) return AppError::validation("errors.freeServiceTaken");
        auto stored = TRY(repo::list_free_services(db));
        // The place comes from the number of stored services, so with three stored the new one
        // gets 4; the caller's sort_order is not used on this path.
        saved_id = TRY(repo::insert_free_service(db, name, static_cast<std::int64_t>(stored.size()) + 1, at));
    }
    TRY(audit::write_audit(db, at, user_id,
                           {"save", "free_service", saved_id, std::nullopt,
                            Json{{"isActive", is_active}, {"name", name}}, std::nullopt}));
    return saved_id;
}

}  // namespace tdm::catalog
