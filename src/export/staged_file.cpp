#include "export/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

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
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool write_all_and_sync(int fd, std::string_view bytes) { return write_all(fd, bytes) && ::fsync(fd) == 0; }

bool sync_folder_of(const fs::path& file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

Result<StagedFile> StagedFile::write(const fs::path& target, std::string_view bytes) {
    if (!is_writable_target(target)) return export_failed();
    const fs::path temporary = temporary_beside(target);
    StagedFile staged(temporary, target, files::UnfinishedWrite(temporary));
    const int fd = ::open(staged.temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        staged.temporary_.clear();  // nothing was made: nothing to remove, and never another's file
        return export_failed();
    }
    const bool written = write_all_and_sync(fd, bytes);
    if (::close(fd) != 0 || !written) return export_failed();  // the destructor removes the file
    return staged;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : temporary_(std::move(other.temporary_)), target_(std::move(other.target_)), recorded_(std::move(other.recorded_)) {
    other.temporary_.clear();
}

StagedFile::~StagedFile() {
    if (temporary_.empty()) return;
    std::error_code ignored;
    fs::remove(temporary_, ignored);
}

Result<void> StagedFile::put_in_place() {
    // Checked again: the target may have been made into something else since the write.
    if (!is_writable_target(target_)) return export_failed();
    std::error_code ec;
    fs::rename(temporary_, target_, ec);
    if (ec) return export_failed();  // the destructor removes the temporary file
    temporary_.clear();
    if (!sync_folder_of(target_)) {
        // Not known to be on disk: the caller treats the export as failed, so nothing may stay.
        fs::remove(target_, ec);
        return export_failed();
    }
    return ok();
}

}  // namespace tdm::exports
