#include "db/check/pending_copy.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "core/file_error.h"
#include "export/staged_file.h"
#include "util/file_calls.h"

namespace tdm::db {

namespace fs = std::filesystem;

namespace {

// Short and of a fixed length, whatever the final name will be, so that it always fits.
fs::path random_temporary_in(const fs::path& folder) {
    std::random_device random;
    char tag[17];
    std::snprintf(tag, sizeof tag, "%08x%08x", random(), random());
    return folder / (std::string(".tdm-") + tag + ".db.tmp");
}

// Not known to be on disk: the caller treats the copy as failed, so it may not stay.
Result<void> sync_folder_or_remove(const fs::path& named) {
    if (exports::sync_folder_of(named)) return {};
    files::file_calls().remove(named.c_str());
    return AppError::io("cannot sync the folder of " + named.string());
}

}  // namespace

PendingCopy::PendingCopy(fs::path temporary, files::UnfinishedWrite recorded)
    : temporary_(std::move(temporary)), recorded_(std::move(recorded)) {}

PendingCopy::PendingCopy(PendingCopy&& other) noexcept
    : temporary_(std::move(other.temporary_)), recorded_(std::move(other.recorded_)) {
    other.temporary_.clear();
}

PendingCopy::~PendingCopy() {
    if (!temporary_.empty()) remove_side_files(temporary_);
}

Result<PendingCopy> PendingCopy::make_in(const fs::path& folder) {
    auto& calls = files::file_calls();
    for (;;) {
        fs::path temporary = random_temporary_in(folder);
        files::UnfinishedWrite recorded(temporary);  // a kill leaves it for the next start to remove
        const int fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;  // another's name, drawn by chance: draw again
        if (fd < 0) {
            const int error = errno;
            return file_call_error(error, "cannot create " + temporary.string() + ": " + std::strerror(error));
        }
        calls.close(fd);
        return PendingCopy(std::move(temporary), std::move(recorded));
    }
}

Result<bool> PendingCopy::claim(const fs::path& destination) {
    const bool named = TRY(rename_unless_taken(temporary_, destination));
    if (named) {
        // The copy itself has gone to its name; what SQLite left beside it under the old name goes.
        remove_side_files(std::exchange(temporary_, fs::path()));
    }
    return named;
}

Result<void> PendingCopy::replace(const fs::path& destination) {
    if (!exports::is_writable_target(destination)) {
        return AppError::io("the copy's destination is not a regular file: " + destination.string());
    }
    auto& calls = files::file_calls();
    if (calls.rename(temporary_.c_str(), destination.c_str()) != 0) {
        const int error = errno;
        return file_call_error(error, "cannot move the copy to " + destination.string() + ": " + std::strerror(error));
    }
    remove_side_files(std::exchange(temporary_, fs::path()));
    return sync_folder_or_remove(destination);
}

Result<bool> rename_unless_taken(const fs::path& from, const fs::path& to) {
    if (files::file_calls().rename_no_replace(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        if (error == EEXIST) return false;
        return file_call_error(error, "cannot name the copy " + to.string() + ": " + std::strerror(error));
    }
    TRY(sync_folder_or_remove(to));
    return true;
}

void remove_side_files(const fs::path& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        files::file_calls().remove((path.string() + suffix).c_str());
    }
}

}  // namespace tdm::db
