#include "export/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "util/file_calls.h"

namespace tdm::exports {

namespace fs = std::filesystem;

namespace {

AppError export_failed() { return AppError::validation("errors.exportFailed"); }

// A name no other export picks at the same time, in the target's folder so that the rename stays
// on one file system. It is short and of a fixed length, whatever the target's name: a name near
// the system's limit of 255 bytes must still have room for its temporary twin.
fs::path temporary_beside(const fs::path& target) {
    std::random_device random;
    char tag[17];
    std::snprintf(tag, sizeof tag, "%08x%08x", random(), random());
    return target.parent_path() / (std::string(".tdm-") + tag + ".part");
}

}  // namespace

bool is_writable_target(const fs::path& target) {
    if (target.native().find('\0') != std::string::npos || !target.has_filename()) return false;
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = files::file_calls().write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool write_all_and_sync(int fd, std::string_view bytes) {
    return write_all(fd, bytes) && files::file_calls().sync(fd) == 0;
}

bool sync_folder_of(const fs::path& file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    auto& calls = files::file_calls();
    const int fd = calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool synced = calls.sync(fd) == 0;
    return calls.close(fd) == 0 && synced;
}

Result<StagedFile> StagedFile::write(const fs::path& target, std::string_view bytes) {
    if (!is_writable_target(target)) return export_failed();
    const fs::path temporary = temporary_beside(target);
    StagedFile staged(temporary, target, files::UnfinishedWrite(temporary));
    auto& calls = files::file_calls();
    const int fd = calls.open(staged.temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        staged.temporary_.clear();  // nothing was made: nothing to remove, and never another's file
        return export_failed();
    }
    const bool written = write_all_and_sync(fd, bytes);
    if (calls.close(fd) != 0 || !written) return export_failed();  // the destructor removes the file
    return staged;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      recorded_(std::move(other.recorded_)) {
    other.temporary_.clear();
}

StagedFile::~StagedFile() {
    if (temporary_.empty()) return;
    files::file_calls().remove(temporary_.c_str());
}

Result<void> StagedFile::put_in_place() {
    // Checked again: the target may have been made into something else since the write.
    if (!is_writable_target(target_)) return export_failed();
    auto& calls = files::file_calls();
    if (calls.rename(temporary_.c_str(), target_.c_str()) != 0) return export_failed();  // the destructor removes it
    temporary_.clear();
    if (!sync_folder_of(target_)) {
        // Not known to be on disk: the caller treats the export as failed, so nothing may stay.
        calls.remove(target_.c_str());
        return export_failed();
    }
    return ok();
}

}  // namespace tdm::exports
