/*
 * Writes supplier changes and pairs each with its audit entry. An edit and a deletion both load
 * the stored fields before touching the row, because the audit entry and the answer need them as
 * they were.
 */
#include "services/purchasing/suppliers.h"

#include "core/wire.h"
#include "db/contracts.h"
#include "db/repo/soft_delete.h"
#include "services/audit.h"

namespace tdm::purchasing {

Result<SupplierSaved> save_supplier(db::Db& db, std::optional<std::int64_t> id, const repo::SupplierData& data,
                                    const std::string& now, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // The id goes along so that an edit which keeps the supplier's own name is not refused as a
    // duplicate.
    if (TRY(repo::supplier_name_taken(db, data.companyName, id))) {
        return AppError::validation("errors.supplierTaken");
    }
    SupplierSaved saved;
    if (!id) {
        saved.id = TRY(repo::insert_supplier(db, data, now, user_id));
    } else {
        // Has to come before the update, which overwrites the very fields handed back in
        // saved.before.
        auto stored = TRY(repo::load_supplier(db, *id));
        TRY(repo::update_supplier(db, *id, data, now, user_id));
        saved = SupplierSaved{*id, std::move(stored.data)};
    }
    std::optional<Json> before;
    // A new supplier has no earlier fields, so the entry's before part stays empty.
    if (saved.before) before = wire::write(*saved.before);
    TRY(audit::write_audit(db, now, user_id,
                           audit::saved_entry("supplier", saved.id, std::move(before), wire::write(data))));
    return saved;
}

Result<repo::SupplierData> delete_supplier(db::Db& db, std::int64_t id, const std::string& reason,
                                           const std::string& now, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto stored = TRY(repo::load_supplier(db, id));
    // What the shop owes the supplier, or the supplier owes the shop, must be settled first.
    if (stored.balancePaisa != 0) return AppError::validation("errors.supplierHasBalance");
    TRY(repo::soft_delete(db, repo::SoftDeleteTable::suppliers, id, now, user_id, reason));
    TRY(audit::write_audit(db, now, user_id,
                           {"delete", "supplier", id, wire::write(stored.data), std::nullopt, reason}));
    // The audit entry has already been written from these fields, so they can be moved out here
    // but no earlier.
    return std::move(stored.data);
}

}  // namespace tdm::purchasing
