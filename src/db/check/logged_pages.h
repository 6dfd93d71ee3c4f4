// The pages a write-ahead log holds newer than its database file, as SQLite's recovery finds them:
// the frames whose salts match the log's header and whose checksums chain from it, up to the last
// commit frame among them. A reader of the file sees each such page as its last committed frame in
// the log holds it, and every other page as the file holds it. A start after a kill finds the log
// as the killed program left it, and the check reads its pages through this instead of refusing to
// check the file in pieces.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <unordered_map>

#include "core/result.h"

namespace tdm::db {

struct LoggedPages {
    // Each page the log holds, with where its bytes begin in the log.
    std::unordered_map<std::uint32_t, std::int64_t> offset_of;
    // The database's size in pages after the last commit; 0 when the log holds no commit.
    std::uint32_t page_count = 0;
};

// Walks the log through `log`, SQLite's own handle of it (a descriptor the program opened and closed
// itself would drop every lock the process holds on the shop's files). A log written with another
// page size than `page_size`, or one too short for its header, holds nothing a reader sees.
// Errors: the log cannot be read.
Result<LoggedPages> logged_pages(sqlite3_file* log, std::int64_t page_size);

}  // namespace tdm::db
