#include "db/replace_database.h"

namespace tdm::db {

namespace fs = std::filesystem;

Result<void> replace_database_file(const fs::path& live, const fs::path& replacement) {
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path companion = live.string() + suffix;
        if (fs::exists(companion, ec) && !fs::remove(companion, ec)) {
            return AppError::io("cannot delete " + companion.string() + ": " + ec.message());
        }
    }
    fs::rename(replacement, live, ec);
    if (ec) return AppError::io("cannot move staged restore into place: " + ec.message());
    return {};
}

}  // namespace tdm::db
