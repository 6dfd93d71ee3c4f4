#include "db/database_file.h"

#include "db/contracts.h"

namespace tdm::db {

Result<std::optional<std::string>> quick_check(Db& db) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text("PRAGMA quick_check");
}

Result<std::optional<std::string>> integrity_check(Db& db) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text("PRAGMA integrity_check");
}

Result<std::int64_t> database_size_bytes(Db& db) {
    TDM_REQUIRES_LOCK(db);
    // Ten pages of 4096 bytes give 40960; an answer without a value gives 0.
    auto size = TRY(db.query_int("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()"));
    return size.value_or(0);
}

}  // namespace tdm::db
