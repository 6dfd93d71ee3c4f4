#include "services/audit.h"

#include <openssl/evp.h>

#include <string_view>

namespace tdm::audit {

namespace {

constexpr std::string_view kLastHash = "SELECT hash FROM audit_log ORDER BY id DESC LIMIT 1";
constexpr std::string_view kInsert =
    "INSERT INTO audit_log (at, user_id, action, entity, entity_id, before_json, after_json, reason, prev_hash, hash) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
constexpr std::string_view kAllRows =
    "SELECT id, at, user_id, action, entity, entity_id, before_json, after_json, reason, prev_hash, hash "
    "FROM audit_log ORDER BY id";
const std::string kGenesis(64, '0');

std::optional<std::string> compact(const std::optional<Json>& value) {
    if (!value) return std::nullopt;
    return to_sorted_text(*value);
}

}  // namespace

std::string audit_row_hash(const std::string& prev_hash, const std::string& at, std::optional<std::int64_t> user_id,
                           const std::string& action, const std::string& entity,
                           const std::optional<std::string>& entity_id, const std::optional<std::string>& before,
                           const std::optional<std::string>& after, const std::optional<std::string>& reason) {
    const std::string user = user_id ? std::to_string(*user_id) : std::string();
    const std::string empty;
    const std::string* parts[] = {&prev_hash, &at, &user, &action, &entity,
                                  entity_id ? &*entity_id : &empty, before ? &*before : &empty,
                                  after ? &*after : &empty, reason ? &*reason : &empty};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    const unsigned char separator = 0x1F;
    for (const std::string* part : parts) {
        EVP_DigestUpdate(ctx, part->data(), part->size());
        EVP_DigestUpdate(ctx, &separator, 1);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

Result<void> append_audit(db::Db& db, const AuditRecord& r) {
    auto last = TRY(db.query_text(kLastHash));
    std::string prev = last.value_or(kGenesis);
    auto before = compact(r.before);
    auto after = compact(r.after);
    auto hash = audit_row_hash(prev, r.at, r.userId, r.action, r.entity, r.entityId, before, after, r.reason);
    return db.run(kInsert, r.at, r.userId, r.action, r.entity, r.entityId, before, after, r.reason, prev, hash);
}

Result<void> write_audit(db::Db& db, const std::string& at, std::int64_t user_id, const AuditEntry& e) {
    return append_audit(db, AuditRecord{at, user_id, e.action, e.entity, std::to_string(e.entityId), e.before,
                                        e.after, e.reason});
}

Result<ChainReport> verify_audit_chain(db::Db& db) {
    auto stmt = TRY(db.prepare(kAllRows));
    ChainReport report;
    std::string expected = kGenesis;
    while (TRY(stmt.step())) {
        std::int64_t id = stmt.get_int(0);
        std::string prev = stmt.get_text(9);
        std::string hash = stmt.get_text(10);
        std::string computed = audit_row_hash(prev, stmt.get_text(1), stmt.get_opt_int(2), stmt.get_text(3),
                                              stmt.get_text(4), stmt.get_opt_text(5), stmt.get_opt_text(6),
                                              stmt.get_opt_text(7), stmt.get_opt_text(8));
        if (prev != expected || hash != computed) {
            report.ok = false;
            report.firstBadId = id;
            return report;
        }
        expected = hash;
        ++report.checked;
    }
    return report;
}

}  // namespace tdm::audit
