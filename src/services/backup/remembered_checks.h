// The backup files that passed their check in this run, each remembered by the identity of the
// file and of its write-ahead log beside it (device, inode, size, modification and change times),
// so that a restore asked right after its preview does not read the same unchanged file again.
// Any write to a file moves its change time, which no program can set back; a file put in its
// place has another inode. Only the latest few are kept.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <filesystem>
#include <optional>

#include "core/instant.h"
#include "services/backup/inspect.h"

namespace tdm::backup {

// A file as stat finds it, with the write-ahead log beside it.
struct FileIdentity {
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Stamp& other) const;
    };
    std::filesystem::path path;
    Stamp file;
    Stamp log;  // the "-wal" beside it, which a read of the file takes in; empty counts as missing
    bool operator==(const FileIdentity& other) const = default;
};

// What is known of a file now; nothing when it cannot be read.
std::optional<FileIdentity> identity_of(const std::filesystem::path& path);

// The preview of a check that passed on the file as it is now, if one did.
std::optional<BackupPreview> remembered_check(const std::filesystem::path& path);

// Remembers a passed check, when the file is still as it was before the check began (`before`)
// and was last changed more than two seconds before `now`.
void remember_check(const std::filesystem::path& path, const std::optional<FileIdentity>& before,
                    const BackupPreview& preview, Instant now);

}  // namespace tdm::backup
