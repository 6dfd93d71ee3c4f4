/*
 * Saves and deletes brands by checking first, then changing the row, then writing the audit entry,
 * all on the caller's transaction. An error from the audit step comes after the row has changed,
 * so the caller must roll back on any error.
 */
#include "services/catalog/brands.h"

#include <algorithm>

#include "core/wire.h"
#include "db/contracts.h"
#include "db/repo/soft_delete.h"
#include "services/audit.h"

namespace tdm::catalog {

Result<SavedBrand> save_brand(db::Db& db, std::optional<std::int64_t> id, const std::string& name, bool is_active,
                              const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto holder = TRY(repo::brand_id_by_name(db, name));
    // A brand may keep its own name: with holder 7, saving id 7 passes, while saving id 4 or a new
    // brand is refused.
    if (holder && (!id || *holder != *id)) return AppError::validation("errors.brandTaken");
    SavedBrand saved;
    if (id) {
        // An id that names no live brand is refused rather than saved as a change.
        TRY(repo::update_brand(db, *id, name, is_active, at));
        saved = SavedBrand{*id, is_active};
    } else {
        saved = SavedBrand{TRY(repo::insert_brand(db, name, at)), true};
    }
    // Takes the switch from saved, not from is_active, which a new brand ignores.
    TRY(audit::write_audit(db, at, user_id,
                           {id ? "update" : "create", "brand", saved.id, std::nullopt,
                            Json{{"name", name}, {"isActive", saved.isActive}}, std::nullopt}));
    return saved;
}

Result<repo::Brand> delete_brand(db::Db& db, std::int64_t id, const std::string& at, std::int64_t user_id,
                                 const std::string& reason) {
    TDM_REQUIRES_WRITE_TX(db);
    auto rows = TRY(repo::list_brand_rows(db));
    // The row found here carries the product count and also serves as the audit's before state and
    // the answer, since the later delete does not touch this list.
    auto it = std::find_if(rows.begin(), rows.end(), [&](const repo::Brand& b) { return b.id == id; });
    if (it == rows.end()) return AppError::not_found();
    if (it->products > 0) return AppError::validation("errors.brandNotEmpty");
    TRY(repo::soft_delete(db, repo::SoftDeleteTable::brands, id, at, user_id, reason));
    TRY(audit::write_audit(db, at, user_id, {"delete", "brand", id, wire::write(*it), std::nullopt, reason}));
    return *it;
}

}  // namespace tdm::catalog
