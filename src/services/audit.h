// The audit log: one append-only row per change of business data, written in the same
// transaction as the change, chained by SHA-256 hashes so that rows edited, removed or inserted
// outside the program are found by verify_audit_chain.
//
// REQUIRES: connection locked; the writers run in the caller's write transaction
// (verify_audit_chain only reads).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "util/json.h"

namespace tdm::audit {

// The usual entry of a writing command: the signed-in user acted on one record by row id.
struct AuditEntry {
    std::string action;
    std::string entity;
    std::int64_t entityId = 0;
    std::optional<Json> before;
    std::optional<Json> after;
    std::optional<std::string> reason;
};

// The general form: the user may be absent, the entity id is text or absent.
struct AuditRecord {
    std::string at;
    std::optional<std::int64_t> userId;
    std::string action;
    std::string entity;
    std::optional<std::string> entityId;
    std::optional<Json> before;
    std::optional<Json> after;
    std::optional<std::string> reason;
};

struct ChainReport {
    bool ok = true;
    std::int64_t checked = 0;
    std::optional<std::int64_t> firstBadId;
};
TDM_RECORD(ChainReport, ok, checked, firstBadId)

// REQUIRES: inside the caller's write transaction.
Result<void> append_audit(db::Db& db, const AuditRecord& record);
// REQUIRES: inside the caller's write transaction.
Result<void> write_audit(db::Db& db, const std::string& at, std::int64_t user_id, const AuditEntry& entry);

// The entry of a record saved: "create" with the fields as saved, or, when there were fields
// before, "update" with those it replaced as well.
AuditEntry saved_entry(std::string entity, std::int64_t id, std::optional<Json> before, Json after);

// The row's SHA-256 as 64 lower-case hexadecimal digits; a digest OpenSSL cannot make (out of
// memory) is an internal error, never an empty hash.
Result<std::string> audit_row_hash(const std::string& prev_hash, const std::string& at,
                                   std::optional<std::int64_t> user_id, const std::string& action,
                                   const std::string& entity, const std::optional<std::string>& entity_id,
                                   const std::optional<std::string>& before, const std::optional<std::string>& after,
                                   const std::optional<std::string>& reason);

Result<ChainReport> verify_audit_chain(db::Db& db);

}  // namespace tdm::audit
