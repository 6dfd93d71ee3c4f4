// The check of a finished backup copy: it passes only where "PRAGMA integrity_check" would answer
// "ok". It runs in pieces side by side (piecewise_check.h) where the file allows, else as the one
// full pragma.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/result.h"

namespace tdm::db {

// Errors: validation "errors.backupCorrupt" when the check finds a fault; a database error when
// the file cannot be opened or the check cannot run. `mmap_size` bytes are read through a map.
Result<void> check_backup_copy(const std::filesystem::path& file, std::int64_t mmap_size);

// The same answer from the one full "PRAGMA integrity_check".
Result<void> full_integrity_check(const std::filesystem::path& file, std::int64_t mmap_size);

}  // namespace tdm::db
