/*
 * Clears away temporary files left by interrupted writes. They are found in two ways: from the
 * record of unfinished writes, whose paths may lie in other folders, and by a sweep of the data
 * folder and its backups folder, not of their subfolders. Both ways put each name through
 * is_leftover_temporary before anything is removed. The old record is read and cleared before this
 * process starts keeping its own there.
 */
#include "services/backup/leftovers.h"

#include <sys/stat.h>

#include <string>

#include "util/log.h"
#include "util/unfinished_writes.h"

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "tdm_lib::services::backup";

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool remove_leftover(const fs::path& path) {
    std::error_code failed;
    // A file that is already gone gives false without an error, so it is neither counted nor
    // logged.
    if (fs::remove(path, failed)) return true;
    if (failed) log::warn(kTarget, "cannot remove the leftover " + path.string() + ": " + failed.message());
    return false;
}

// A recorded path is removed with its database companions, each only when it is a regular file
// (never followed through a link) under one of the temporary names.
int remove_recorded(const fs::path& record) {
    int removed = 0;
    for (const fs::path& path : files::recorded_unfinished_writes(record)) {
        // The empty suffix is the recorded file itself. For a recorded ".part" file the three
        // longer names fail the name test and are skipped.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            const fs::path file = path.native() + suffix;
            struct stat info {};
            if (!is_leftover_temporary(file.filename().native()) || ::lstat(file.c_str(), &info) != 0 ||
                !S_ISREG(info.st_mode)) {
                continue;
            }
            removed += remove_leftover(file) ? 1 : 0;
        }
    }
    files::clear_unfinished_writes(record);
    return removed;
}

int remove_in(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    // With the error code a missing folder does not throw: the loop ends at once and the count is
    // 0.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path path = it->path();
        if (!is_leftover_temporary(path.filename().string()) || !it->is_regular_file(ec)) continue;
        removed += remove_leftover(path) ? 1 : 0;
    }
    return removed;
}

}  // namespace

bool is_leftover_temporary(std::string_view name) {
    for (std::string_view end : {".db.tmp", ".db.tmp-journal", ".db.tmp-wal", ".db.tmp-shm"}) {
        if (ends_with(name, end) && name.size() > end.size()) return true;
    }
    // The shortest match has seven characters, as ".a.part" does; ".part" and "..part" are too
    // short.
    return name.size() > 6 && name.front() == '.' && ends_with(name, ".part");
}

int remove_leftover_temporaries(const fs::path& data_dir) {
    const fs::path record = data_dir / kUnfinishedWritesRecord;
    const int removed = remove_recorded(record) + remove_in(data_dir) + remove_in(data_dir / "backups");
    files::keep_unfinished_writes_in(record);
    if (removed > 0) log::info(kTarget, "removed " + std::to_string(removed) + " leftover temporary files");
    return removed;
}

}  // namespace tdm::backup
