// The audit_log table: rows are only ever appended, each carrying the hash of the row before it
// and its own; the chain itself (what is hashed, what a break is) is the audit service's.
//
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// One row as stored; the JSON columns hold compact text.
struct AuditRow {
    std::int64_t id = 0;
    std::string at;
    std::optional<std::int64_t> userId;
    std::string action;
    std::string entity;
    std::optional<std::string> entityId;
    std::optional<std::string> beforeJson;
    std::optional<std::string> afterJson;
    std::optional<std::string> reason;
    std::string prevHash;
    std::string hash;
};

// The hash of the newest row, or nothing for an empty log.
Result<std::optional<std::string>> last_audit_hash(db::Db& db);

// Appends the row as given (its id is the table's to give).
// REQUIRES: inside the caller's write transaction, after the change the row records.
Result<void> insert_audit_row(db::Db& db, const AuditRow& row);

// Every row in id order, one at a time, until `visit` answers false or the rows run out.
Result<void> visit_audit_rows(db::Db& db, const std::function<bool(const AuditRow&)>& visit);

}  // namespace tdm::repo
