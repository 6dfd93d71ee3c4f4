/*
 * Reads and writes staff rows and answers whether a staff id still names someone. The list and the
 * single load share one SELECT text and one row mapper, while insert and update share one binder
 * for the person's data. Both writers first derive the phone key through the settings store, then
 * run their statement with that key beside the phone. Errors pass straight up to the caller.
 */
#include "db/repo/staff.h"

#include "core/instant.h"
#include "core/phone.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/settings.h"
#include "db/row_reader.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::repo {

namespace {

// The LEFT JOIN keeps staff who have no app user; their user_name is NULL. The text ends inside
// the WHERE clause so that the variants below can append further AND conditions. Its column order
// is the order staff_member_from_row reads.
#define TDM_STAFF_SELECT                                                                                         \
    "SELECT s.id, s.name, s.role, s.phone, s.cnic, s.user_id, s.joining_date, s.is_active, u.name AS user_name " \
    "FROM staff s LEFT JOIN users u ON u.id = s.user_id WHERE s.deleted_at IS NULL"
#define TDM_STAFF_ORDER " ORDER BY s.is_active DESC, s.name COLLATE NOCASE"

constexpr const char* kAllStaffSql = TDM_STAFF_SELECT TDM_STAFF_ORDER;
constexpr const char* kActiveStaffSql = TDM_STAFF_SELECT " AND s.is_active = 1" TDM_STAFF_ORDER;
constexpr const char* kStaffByIdSql = TDM_STAFF_SELECT " AND s.id = ?1";
#undef TDM_STAFF_SELECT
#undef TDM_STAFF_ORDER

constexpr const char* kLiveStaffExistsSql = "SELECT EXISTS(SELECT 1 FROM staff WHERE id = ?1 AND deleted_at IS NULL)";
constexpr const char* kStaffExistsSql = "SELECT EXISTS(SELECT 1 FROM staff WHERE id = ?1)";

constexpr const char* kActiveStaffExistsSql =
    "SELECT EXISTS(SELECT 1 FROM staff WHERE id = ?1 AND deleted_at IS NULL AND is_active = 1)";

// Slots 10 and 11 are each used twice, so a new row starts with equal creation and update stamps
// and the same user in both.
constexpr const char* kInsertStaffSql =
    "INSERT INTO staff (uuid, name, role, phone, phone_key, cnic, user_id, joining_date, is_active, created_at, "
    "updated_at, created_by, updated_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10, ?11, ?11)";

// Slots 2 to 11 carry the same values as in the insert; only slot 1 differs, being the row id here
// and the uuid there. Renumbering one statement means renumbering the other and the binder.
constexpr const char* kUpdateStaffSql =
    "UPDATE staff SET name = ?2, role = ?3, phone = ?4, phone_key = ?5, cnic = ?6, user_id = ?7, "
    "joining_date = ?8, is_active = ?9, updated_at = ?10, updated_by = ?11 WHERE id = ?1 AND deleted_at IS NULL";

Result<StaffMember> staff_member_from_row(const db::Stmt& row) {
    db::RowReader r(row);
    StaffMember m;
    m.id = r.integer();
    m.data.name = r.text();
    m.data.role = parse_staff_role(r.text());
    m.data.phone = r.text();
    m.data.cnic = r.text();
    m.data.userId = r.opt_integer();
    m.data.joiningDate = r.opt_text();
    m.data.isActive = r.flag();
    m.userName = r.opt_text();
    TRY(r.done("staff"));
    return m;
}

// Fills slots 2 to 9 only. The caller must bind slot 1 and the stamps in 10 and 11 itself.
void bind_staff_data(db::Stmt& stmt, const StaffData& d, const std::string& phone_key) {
    stmt.bind(2, d.name)
        .bind(3, to_text(d.role))
        .bind(4, d.phone)
        .bind(5, phone_key)
        .bind(6, d.cnic)
        .bind(7, d.userId)
        .bind(8, d.joiningDate)
        .bind(9, d.isActive);
}

}  // namespace

StaffRole parse_staff_role(std::string_view text) {
    StaffRole role = StaffRole::service_man;
    // The fallback is named again so that a failed parse gives service_man whatever from_text left
    // in the variable.
    return from_text(text, role) ? role : StaffRole::service_man;
}

Result<std::vector<StaffMember>> list_staff_rows(db::Db& db, bool include_inactive) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(include_inactive ? kAllStaffSql : kActiveStaffSql));
    std::vector<StaffMember> staff;
    while (TRY(stmt.step())) staff.push_back(TRY(staff_member_from_row(stmt)));
    return staff;
}

Result<StaffMember> load_staff_member(db::Db& db, std::int64_t staff_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kStaffByIdSql));
    stmt.bind(1, staff_id);
    // The shared SELECT skips deleted rows, so a deleted member is reported as not found just like
    // an unknown id.
    if (!TRY(stmt.step())) return AppError::not_found();
    return staff_member_from_row(stmt);
}

Result<bool> is_active_staff(db::Db& db, std::int64_t staff_id) {
    TDM_REQUIRES_LOCK(db);
    auto exists = TRY(db.query_int(kActiveStaffExistsSql, staff_id));
    return exists.value_or(0) != 0;
}

Result<std::int64_t> insert_staff(db::Db& db, const StaffData& data, const std::string& now, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    // Computed before the insert is prepared, so a failed look-up of the shop's country leaves no
    // staff row behind.
    std::string key = TRY(repo::stored_phone_key(db, data.phone));
    auto stmt = TRY(db.prepare(kInsertStaffSql));
    stmt.bind(1, new_ulid_at(now));
    bind_staff_data(stmt, data, key);
    stmt.bind(10, now).bind(11, user_id);
    TRY(stmt.run());
    // Read straight after the insert, since another insert on this connection would replace the
    // value.
    return db.last_insert_id();
}

Result<void> update_staff(db::Db& db, std::int64_t staff_id, const StaffData& data, const std::string& now,
                          std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    std::string key = TRY(repo::stored_phone_key(db, data.phone));
    auto stmt = TRY(db.prepare(kUpdateStaffSql));
    stmt.bind(1, staff_id);
    bind_staff_data(stmt, data, key);
    stmt.bind(10, now).bind(11, user_id);
    TRY(stmt.run());
    // SQLite counts matched rows even when the new values equal the old ones, so saving unchanged
    // data still succeeds. Zero means that the id is unknown or the row is deleted.
    if (db.changes() == 0) return AppError::not_found();
    return {};
}

Result<bool> live_staff_exists(db::Db& db, std::int64_t staff_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kLiveStaffExistsSql, staff_id)).value_or(0) != 0;
}

Result<bool> staff_exists(db::Db& db, std::int64_t staff_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kStaffExistsSql, staff_id)).value_or(0) != 0;
}

}  // namespace tdm::repo
