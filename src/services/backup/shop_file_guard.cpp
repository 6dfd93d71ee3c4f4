#include "services/backup/shop_file_guard.h"

#include <sys/stat.h>

#include <optional>

#include "services/app_state.h"
#include "services/backup/leftovers.h"
#include "services/backup/staged_restore.h"
#include "util/live_shop_file.h"
#include "util/log.h"

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Links followed; nothing for a path that names nothing.
std::optional<FileIdentity> identity_of(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

const char* const kShopFileNames[] = {kDatabaseFileName, "tdm.db-wal",  "tdm.db-shm", "tdm.db-journal",
                                      kStagedCopy,       kStagedMarker, kInvalidCopy, kUnfinishedWritesRecord};

AppError refused() { return AppError::validation("errors.exportShopFile"); }

// Whether `folder` is the folder `outer` names or lies anywhere inside it, every link on the way
// resolved; a folder not made yet is where its nearest existing parent is.
bool is_within(const fs::path& folder, const fs::path& outer) {
    const auto outer_identity = identity_of(outer);
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(folder, ec);
    if (!outer_identity || ec) return false;
    for (fs::path at = real;; at = at.parent_path()) {
        if (identity_of(at) == outer_identity) return true;
        if (at == at.parent_path()) return false;
    }
}

// Whether `folder` lies in one of the program's own folders.
bool is_own_folder(const fs::path& data_dir, const fs::path& folder) {
    const fs::path logs = log::folder();
    return is_within(folder, data_dir) || (!logs.empty() && is_within(folder, logs));
}

// Whether an existing `target` is one of the shop's files or a backup under another name (a hard
// link or a link).
bool is_shop_file(const fs::path& data_dir, const FileIdentity& target) {
    for (const char* shop_file : kShopFileNames) {
        if (identity_of(data_dir / shop_file) == target) return true;
    }
    std::error_code ec;
    for (fs::directory_iterator it(data_dir / "backups", ec), end; !ec && it != end; it.increment(ec)) {
        if (identity_of(it->path()) == target) return true;
    }
    return false;
}

}  // namespace

Result<void> refuse_live_shop_file(const fs::path& chosen) {
    if (files::is_live_shop_file(chosen)) return refused();
    return ok();
}

Result<void> refuse_shop_file(const fs::path& data_dir, const fs::path& target) {
    TRY(refuse_live_shop_file(target));
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (is_own_folder(data_dir, folder)) return refused();
    if (auto existing = identity_of(target); existing && is_shop_file(data_dir, *existing)) return refused();
    return ok();
}

Result<void> refuse_shop_folder(const fs::path& data_dir, const fs::path& folder) {
    TRY(refuse_live_shop_file(folder));
    if (is_own_folder(data_dir, folder)) return refused();
    return ok();
}

}  // namespace tdm::backup
