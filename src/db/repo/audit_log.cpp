/*
 * Stores and returns audit_log rows exactly as given; no hash is worked out or compared here. To
 * extend the chain a caller takes the newest hash, puts it in the new row's prevHash and inserts
 * that row.
 */
#include "db/repo/audit_log.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Highest id counts as newest, not the latest at, so a clock set back does not move the end of the
// chain.
constexpr std::string_view kLastHash = "SELECT hash FROM audit_log ORDER BY id DESC LIMIT 1";
constexpr std::string_view kInsert =
    "INSERT INTO audit_log (at, user_id, action, entity, entity_id, before_json, after_json, reason, prev_hash, hash) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
constexpr std::string_view kAllRows =
    "SELECT id, at, user_id, action, entity, entity_id, before_json, after_json, reason, prev_hash, hash "
    "FROM audit_log ORDER BY id";

}  // namespace

Result<std::optional<std::string>> last_audit_hash(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kLastHash);
}

Result<void> insert_audit_row(db::Db& db, const AuditRow& r) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kInsert, r.at, r.userId, r.action, r.entity, r.entityId, r.beforeJson, r.afterJson, r.reason,
                  r.prevHash, r.hash);
}

Result<void> visit_audit_rows(db::Db& db, const std::function<bool(const AuditRow&)>& visit) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kAllRows));
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        AuditRow row;
        // Each read takes the next column, so this order must match the SELECT list in kAllRows.
        row.id = r.integer();
        row.at = r.text();
        row.userId = r.opt_integer();
        row.action = r.text();
        row.entity = r.text();
        row.entityId = r.opt_text();
        row.beforeJson = r.opt_text();
        row.afterJson = r.opt_text();
        row.reason = r.opt_text();
        row.prevHash = r.text();
        row.hash = r.text();
        TRY(r.done("audit_log"));
        // A visitor that stops early still ends in success.
        if (!visit(row)) break;
    }
    return {};
}

}  // namespace tdm::repo
