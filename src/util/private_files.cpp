#include "util/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/file_calls.h"

namespace tdm::files {

namespace fs = std::filesystem;

namespace {

std::error_code last_errno() { return {errno, std::generic_category()}; }

constexpr mode_t kGroupAndOthers = S_IRWXG | S_IRWXO;

// A new folder's name is on disk only once the folder that holds it is synced: until then a power
// cut may take the folder away with every file synced into it.
std::error_code sync_folder(const fs::path& folder) {
    auto& calls = file_calls();
    const int fd = calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return last_errno();
    const bool synced = calls.sync(fd) == 0;
    const std::error_code failed = synced ? std::error_code() : last_errno();
    calls.close(fd);
    return failed;
}

std::error_code create_folders(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return {};
    fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder) {
        if (auto failed = create_folders(parent)) return failed;
    }
    if (file_calls().make_folder(folder.c_str(), 0700) != 0) return errno == EEXIST ? std::error_code() : last_errno();
    return sync_folder(parent.empty() ? fs::path(".") : parent);
}

}  // namespace

std::error_code make_private_folder(const fs::path& folder) {
    if (auto failed = create_folders(folder)) return failed;
    return tighten(folder);
}

std::error_code make_private_file(const fs::path& file) {
    auto& calls = file_calls();
    int fd = calls.open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return last_errno();
    calls.close(fd);
    return tighten(file);
}

std::error_code tighten(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return errno == ENOENT ? std::error_code() : last_errno();
    if ((st.st_mode & kGroupAndOthers) == 0) return {};
    if (::chmod(file.c_str(), (st.st_mode & 07777) & ~kGroupAndOthers) != 0) return last_errno();
    return {};
}

}  // namespace tdm::files
