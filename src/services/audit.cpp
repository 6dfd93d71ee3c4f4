/*
 * Chains the audit rows: a new row stores its predecessor's hash and a hash over its own fields
 * together with that one. Both writers end in append_audit, and verify_audit_chain recomputes with
 * the same audit_row_hash, so changing the order of the parts or the separator would make rows
 * already stored fail. Reading the last hash and inserting the new row belong in one write
 * transaction, or two rows could follow the same predecessor.
 */
#include "services/audit.h"

#include <openssl/evp.h>

#include <memory>
#include <string_view>

#include "db/contracts.h"
#include "db/repo/audit_log.h"

namespace tdm::audit {

namespace {

// The previous hash of the first row, for writer and verifier alike; as long as a real hash in
// hexadecimal.
const std::string kGenesis(64, '0');

// The text made here is both hashed and stored, so verification hashes the stored text and never
// serialises the JSON again.
std::optional<std::string> compact(const std::optional<Json>& value) {
    if (!value) return std::nullopt;
    return to_sorted_text(*value);
}

}  // namespace

Result<std::string> audit_row_hash(const std::string& prev_hash, const std::string& at,
                                   std::optional<std::int64_t> user_id, const std::string& action,
                                   const std::string& entity, const std::optional<std::string>& entity_id,
                                   const std::optional<std::string>& before, const std::optional<std::string>& after,
                                   const std::optional<std::string>& reason) {
    const std::string user = user_id ? std::to_string(*user_id) : std::string();
    const std::string empty;
    const std::string* parts[] = {&prev_hash,
                                  &at,
                                  &user,
                                  &action,
                                  &entity,
                                  entity_id ? &*entity_id : &empty,
                                  before ? &*before : &empty,
                                  after ? &*after : &empty,
                                  reason ? &*reason : &empty};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    bool made = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1;
    // Follows each part, absent ones too, so that "ab" then "c" hashes differently from "a" then
    // "bc".
    const unsigned char separator = 0x1F;
    for (const std::string* part : parts) {
        // After a failed step `made` stays false and the remaining calls are skipped, so a null
        // context is never used.
        made = made && EVP_DigestUpdate(ctx.get(), part->data(), part->size()) == 1 &&
               EVP_DigestUpdate(ctx.get(), &separator, 1) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    made = made && EVP_DigestFinal_ex(ctx.get(), digest, &length) == 1;
    if (!made || length == 0) return AppError::internal("cannot hash an audit row");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xA7 becomes "a7".
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

Result<void> append_audit(db::Db& db, const AuditRecord& r) {
    TDM_REQUIRES_WRITE_TX(db);
    auto last = TRY(repo::last_audit_hash(db));
    std::string prev = last.value_or(kGenesis);
    auto before = compact(r.before);
    auto after = compact(r.after);
    auto hash = TRY(audit_row_hash(prev, r.at, r.userId, r.action, r.entity, r.entityId, before, after, r.reason));
    return repo::insert_audit_row(db, repo::AuditRow{0, r.at, r.userId, r.action, r.entity, r.entityId, before, after,
                                                     r.reason, prev, hash});
}

Result<void> write_audit(db::Db& db, const std::string& at, std::int64_t user_id, const AuditEntry& e) {
    TDM_REQUIRES_WRITE_TX(db);
    return append_audit(db, AuditRecord{at, user_id, e.action, e.entity, std::to_string(e.entityId), e.before, e.after,
                                        e.reason});
}

AuditEntry saved_entry(std::string entity, std::int64_t id, std::optional<Json> before, Json after) {
    const char* action = before ? "update" : "create";
    return AuditEntry{action, std::move(entity), id, std::move(before), std::move(after), std::nullopt};
}

Result<ChainReport> verify_audit_chain(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    ChainReport report;
    std::string expected = kGenesis;
    std::optional<AppError> failed;
    TRY(repo::visit_audit_rows(db, [&](const repo::AuditRow& row) {
        auto computed = audit_row_hash(row.prevHash, row.at, row.userId, row.action, row.entity, row.entityId,
                                       row.beforeJson, row.afterJson, row.reason);
        if (!computed) {
            // The visitor can only answer whether to go on, so the error leaves through `failed`
            // and is returned after the visit.
            failed = computed.error();
            return false;
        }
        // The first test finds a broken link, the second a changed row. With ids 1 to 6, editing a
        // field of row 5 reports 5, while removing row 5 reports 6, whose previous hash is not row
        // 4's; `checked` is 4 both times.
        if (row.prevHash != expected || row.hash != *computed) {
            report.ok = false;
            report.firstBadId = row.id;
            return false;
        }
        expected = row.hash;
        ++report.checked;
        return true;
    }));
    if (failed) return *failed;
    return report;
}

}  // namespace tdm::audit
