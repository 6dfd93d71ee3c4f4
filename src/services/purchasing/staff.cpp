#include "services/purchasing/staff.h"

#include "core/wire.h"
#include "db/repo/access/users.h"
#include "services/audit.h"
#include "util/invariant_check.h"

namespace tdm::purchasing {

namespace {

// Any user row will do, active or not, linked elsewhere or not; one that cannot be read will not.
Result<void> check_staff_user(db::Db& db, const std::optional<std::int64_t>& user_id) {
    if (user_id && !repo::user_auth_row(db, *user_id)) return AppError::validation("errors.staffUser");
    return {};
}

// "create" with the fields as saved, or "update" with the fields the edit replaced as well.
Result<void> audit_saved(db::Db& db, const StaffSaved& saved, const repo::StaffData& data, const std::string& now,
                         std::int64_t user_id) {
    audit::AuditEntry entry{"create", "staff", saved.id, std::nullopt, wire::write(data), std::nullopt};
    if (saved.before) {
        entry.action = "update";
        entry.before = wire::write(*saved.before);
    }
    return audit::write_audit(db, now, user_id, entry);
}

}  // namespace

Result<StaffSaved> save_staff(db::Db& db, std::optional<std::int64_t> id, const repo::StaffData& data,
                              const std::string& now, std::int64_t user_id) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    TDM_ASSERT(db.in_write_transaction(), "a writer called outside its caller's write transaction");
    TRY(check_staff_user(db, data.userId));
    StaffSaved saved;
    if (!id) {
        saved.id = TRY(repo::insert_staff(db, data, now, user_id));
    } else {
        auto stored = TRY(repo::load_staff_member(db, *id));
        TRY(repo::update_staff(db, *id, data, now, user_id));
        saved = StaffSaved{*id, std::move(stored.data)};
    }
    TRY(audit_saved(db, saved, data, now, user_id));
    return saved;
}

}  // namespace tdm::purchasing
