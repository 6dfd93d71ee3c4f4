// Putting another database file in the place of the live one (a staged restore). The live file's
// companions (-wal, -shm, -journal) belong to it alone: they go with it, never to the newcomer.
#pragma once

#include <filesystem>

#include "core/result.h"

namespace tdm::db {

// Puts the file `replacement` at `live`. Nothing may have the live database open.
Result<void> replace_database_file(const std::filesystem::path& live, const std::filesystem::path& replacement);

}  // namespace tdm::db
