/*
 * Saves a staff member and its audit entry together: the linked user is checked first, then the
 * row is inserted or updated, and the fields it had before go both to the audit entry and back to
 * the caller.
 */
#include "services/purchasing/staff.h"

#include "core/wire.h"
#include "db/contracts.h"
#include "db/repo/access/users.h"
#include "services/audit.h"

namespace tdm::purchasing {

namespace {

// Any user row will do, active or not, linked elsewhere or not; one that cannot be read will not.
Result<void> check_staff_user(db::Db& db, const std::optional<std::int64_t>& user_id) {
    if (user_id && !repo::user_auth_row(db, *user_id)) return AppError::validation("errors.staffUser");
    return {};
}

}  // namespace

Result<StaffSaved> save_staff(db::Db& db, std::optional<std::int64_t> id, const repo::StaffData& data,
                              const std::string& now, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(check_staff_user(db, data.userId));
    StaffSaved saved;
    if (!id) {
        saved.id = TRY(repo::insert_staff(db, data, now, user_id));
    } else {
        // Loaded before the update overwrites the row, as this is the only source of the old
        // fields; a failed load stops the edit before anything is written.
        auto stored = TRY(repo::load_staff_member(db, *id));
        TRY(repo::update_staff(db, *id, data, now, user_id));
        saved = StaffSaved{*id, std::move(stored.data)};
    }
    // Stays none for a new member, so the entry has no earlier state.
    std::optional<Json> before;
    if (saved.before) before = wire::write(*saved.before);
    TRY(audit::write_audit(db, now, user_id,
                           audit::saved_entry("staff", saved.id, std::move(before), wire::write(data))));
    return saved;
}

}  // namespace tdm::purchasing
