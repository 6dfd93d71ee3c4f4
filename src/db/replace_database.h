// Putting another database file in the place of the live one (a staged restore). The live file's
// companions (-wal, -shm, -journal) belong to it alone: they go with it, never to the newcomer.
#pragma once

#include <filesystem>

#include "core/result.h"

namespace tdm::db {

// Puts the file `replacement` at `live`. The live database and its companions are moved aside to
// "<live>.before-restore*" first and removed only once the replacement is in place; when it cannot
// be moved in they are put back, and the error says why. Nothing may have the live database open.
Result<void> replace_database_file(const std::filesystem::path& live, const std::filesystem::path& replacement);

}  // namespace tdm::db
