/*
 * Makes a new folder for an export, fills it file by file and removes it again unless finish
 * succeeds. make opens the folder and keeps its descriptor; write_in and copy_in both create their
 * files through create_file, which notes each name in made_. While fd_ is not negative the folder
 * is provisional and the destructor deletes the noted files; finish sets fd_ to -1, which keeps
 * them.
 */
#include "export/fresh_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "export/staged_file.h"
#include "util/invariant_check.h"
#include "util/live_shop_file.h"

namespace tdm::exports {

namespace fs = std::filesystem;

namespace {

// Far more than a shop makes in a minute; past it something is wrong with the folder.
constexpr int kMostNumberedNames = 1000;

AppError export_failed() { return AppError::validation("errors.exportFailed"); }

// Lets a caller close after a failed write and still find the write's own errno.
int close_keeping_errno(int fd) {
    const int saved = errno;
    const int closed = ::close(fd);
    errno = saved;
    return closed;
}

}  // namespace

Result<FreshFolder> FreshFolder::make(const fs::path& parent, const std::string& name) {
    // c_str() ends at the first NUL, so such a name would silently make a different, shorter path.
    if (parent.native().find('\0') != std::string::npos || name.find('\0') != std::string::npos) {
        return export_failed();
    }
    for (int n = 1; n <= kMostNumberedNames; ++n) {
        // Tries "name", then "name-2", and so on up to "name-1000".
        const fs::path path = parent / (n == 1 ? name : name + "-" + std::to_string(n));
        // mkdir itself tests whether the name is free, leaving no gap between a check and the
        // making. Only a taken name moves on to the next number.
        if (::mkdir(path.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return export_failed();
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return export_failed();  // swapped for something else at once: not ours to remove
        return FreshFolder(path, fd);
    }
    return export_failed();
}

FreshFolder::FreshFolder(FreshFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), made_(std::move(other.made_)) {
    // Without this both objects would own the descriptor, and destroying the moved-from one would
    // remove the folder.
    other.fd_ = -1;
}

FreshFolder::~FreshFolder() {
    if (fd_ >= 0) remove_all_made();
}

void FreshFolder::remove_all_made() {
    // Deletes relative to the descriptor, so the files are found in the folder that was opened
    // even if its path now leads elsewhere.
    for (const auto& name : made_) ::unlinkat(fd_, name.c_str(), 0);
    ::close(fd_);
    fd_ = -1;
    ::rmdir(path_.c_str());  // refuses anything but an empty folder: never another's files
}

Result<int> FreshFolder::create_file(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
        return export_failed();
    }
    // O_EXCL refuses an existing name, so made_ lists only files created here. The caller owns the
    // descriptor and must close it.
    const int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return export_failed();
    made_.push_back(name);
    return fd;
}

Result<void> FreshFolder::write_in(const std::string& name, std::string_view bytes) {
    TDM_ASSERT(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos,
               "a file name that is not a plain name");
    const int fd = TRY(create_file(name));
    const bool written = write_all_and_sync(fd, bytes);
    // The close stands first so that it runs even when the write failed.
    if (close_keeping_errno(fd) != 0 || !written) return export_failed();
    return ok();
}

Result<void> FreshFolder::copy_in(const std::string& name, const fs::path& source) {
    // Its descriptor, closed, would drop the shop connection's lock (util/live_shop_file.h).
    if (files::is_live_shop_file(source)) return export_failed();
    const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return export_failed();
    auto out = create_file(name);
    if (!out) {
        ::close(in);
        return out.error();
    }
    bool copied = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the source and a good copy; a negative count is a read error.
        if (n <= 0) {
            copied = n == 0;
            break;
        }
        if (!write_all(*out, std::string_view(buffer, static_cast<std::size_t>(n)))) {
            copied = false;
            break;
        }
    }
    ::close(in);
    // A failed copy skips the sync, but the descriptor is still closed below.
    copied = copied && ::fsync(*out) == 0;
    if (::close(*out) != 0 || !copied) return export_failed();
    return ok();
}

Result<void> FreshFolder::finish() {
    const bool synced = ::fsync(fd_) == 0 && sync_folder_of(path_);
    if (!synced) return export_failed();  // the destructor removes what was made
    ::close(fd_);
    // From here the destructor leaves the folder alone, and create_file fails because there is no
    // open folder to create in.
    fd_ = -1;
    return ok();
}

}  // namespace tdm::exports
