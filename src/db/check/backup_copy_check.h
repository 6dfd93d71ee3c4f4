// The check of a finished backup copy: it passes only where "PRAGMA integrity_check" would answer
// "ok". It runs in pieces side by side (piecewise_check.h) where the file allows, else as the one
// full pragma. A stop requested through the check's stop token interrupts it wherever it is, also
// inside a b-tree's walk, and it then answers an error: a check stopped midway has found nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>

#include "core/result.h"

namespace tdm::db {

// Errors: validation "errors.backupCorrupt" when the check finds a fault; a database error when
// the file cannot be opened, the check cannot run or `stop` ended it. `mmap_size` bytes are read
// through a map.
Result<void> check_backup_copy(const std::filesystem::path& file, std::int64_t mmap_size, std::stop_token stop = {});

// The same answer from the one full "PRAGMA integrity_check".
Result<void> full_integrity_check(const std::filesystem::path& file, std::int64_t mmap_size, std::stop_token stop = {});

}  // namespace tdm::db
