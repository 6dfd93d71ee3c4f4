// Putting another database file in the place of the live one (a staged restore). The live file's
// companions (-wal, -shm, -journal) belong to it alone: they go with it, never to the newcomer.
#pragma once

#include <filesystem>
#include <functional>
#include <system_error>

#include "core/result.h"

namespace tdm::db {

// The file operations a swap is made of. Tests replace them to cut a swap off after any one of
// them, as a power cut would.
struct SwapFiles {
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec)> rename;
    std::function<void(const std::filesystem::path& path, std::error_code& ec)> remove;
};
const SwapFiles& real_swap_files();

// Finishes what a swap cut off left behind: a live database found moved aside is put back, and a
// set left aside beside a live database (the old one, after the new file was moved in) is removed.
// Nothing may have the live database open.
Result<void> recover_interrupted_swap(const std::filesystem::path& live, const SwapFiles& files = real_swap_files());

// Puts the file `replacement` at `live`. The live database and its companions are moved aside to
// "<live>.before-restore*" first and removed only once the replacement is in place; when it cannot
// be moved in they are put back, and the error says why. Nothing may have the live database open.
Result<void> replace_database_file(const std::filesystem::path& live, const std::filesystem::path& replacement,
                                   const SwapFiles& files = real_swap_files());

}  // namespace tdm::db
