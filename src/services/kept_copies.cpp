#include "services/kept_copies.h"

#include "db/check/kept_copies.h"
#include "db/contracts.h"
#include "services/audit.h"

namespace tdm::kept_copies {

Result<std::vector<std::string>> mend_kept_copies(db::Db& db, Instant now, std::optional<std::int64_t> user_id) {
    TDM_REQUIRES_LOCK(db);
    // A sound shop takes no write lock. What differs is compared again inside the write
    // transaction, so no write of another connection falls between the recount and the rebuild.
    if (TRY(db::stale_kept_tables(db)).empty()) return std::vector<std::string>();
    auto tx = TRY(db::WriteTx::begin(db));
    auto stale = TRY(db::stale_kept_tables(db));
    if (stale.empty()) return stale;
    TRY(db::rebuild_kept_tables(db, stale));
    TRY(audit::append_audit(db, audit::AuditRecord{instant_text(now), user_id, "kept_copies_rebuilt", "system",
                                                   std::nullopt, std::nullopt, Json{{"tables", stale}}, std::nullopt}));
    TRY(tx.commit());
    return stale;
}

}  // namespace tdm::kept_copies
