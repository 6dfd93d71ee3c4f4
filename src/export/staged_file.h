// A file written beside its target under a temporary name and put in place by renaming, so that
// a reader never sees it half written and a failed export leaves no file behind.
//
//   auto staged = TRY(StagedFile::write(path, bytes));  // the bytes are on disk, not yet in place
//   ... COMMIT ...
//   TRY(staged.put_in_place());                         // replaces any regular file at `path`
//
// Invariants:
//  1. Only a regular file is ever replaced: a target that exists as anything else (a link, a
//     folder, a FIFO, a device) is refused before a byte is written, and again just before the
//     rename. A path holding a NUL character is refused (the system would cut it short).
//  2. Every write, the sync of the file and the close are checked; the bytes are synced before
//     the rename and the folder after it, so a placed file survives a power cut.
//  3. The file is made with mode 0600, like everything else the program writes.
//  4. The temporary name is ".tdm-<16 hex digits>.part", short whatever the target's name, and on
//     the record of unfinished writes (util/unfinished_writes.h) until it is gone.
// A StagedFile dropped before put_in_place removes its temporary file. Any failure is Validation
// "errors.exportFailed"; the operating system's reason is dropped.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"
#include "util/unfinished_writes.h"

namespace tdm::exports {

class StagedFile {
public:
    static Result<StagedFile> write(const std::filesystem::path& target, std::string_view bytes);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    StagedFile& operator=(StagedFile&&) = delete;
    ~StagedFile();

    Result<void> put_in_place();

private:
    StagedFile(std::filesystem::path temporary, std::filesystem::path target, files::UnfinishedWrite recorded)
        : temporary_(std::move(temporary)), target_(std::move(target)), recorded_(std::move(recorded)) {}

    std::filesystem::path temporary_;  // empty once placed or moved from
    std::filesystem::path target_;
    files::UnfinishedWrite recorded_;  // dropped after the temporary file, so a kill leaves it on record
};

// Whether `target` may be written as a user's export: no NUL in it, a file name, and nothing
// there yet or a regular file (not followed through a symbolic link).
bool is_writable_target(const std::filesystem::path& target);

// Writes all of `bytes` to the open descriptor; false on any failed or short write.
bool write_all(int fd, std::string_view bytes);

// write_all, then syncs the descriptor.
bool write_all_and_sync(int fd, std::string_view bytes);

// Syncs the folder that holds `file`, so that a rename into it is on disk.
bool sync_folder_of(const std::filesystem::path& file);

}  // namespace tdm::exports
