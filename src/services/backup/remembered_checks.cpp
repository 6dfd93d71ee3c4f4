#include "services/backup/remembered_checks.h"

#include <sys/stat.h>

#include <deque>
#include <mutex>
#include <utility>

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kKept = 8;
// A file's times move in steps of the system's clock tick, so a write right after another can
// leave them as they were: a file changed this recently is not remembered.
constexpr Instant kSettledMs = 2000;

struct Remembered {
    FileIdentity identity;
    BackupPreview preview;
};

std::mutex& memory_mutex() {
    static std::mutex mutex;
    return mutex;
}
std::deque<Remembered>& memory() {
    static std::deque<Remembered> kept;
    return kept;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

Instant instant_of(const timespec& time) { return Instant{time.tv_sec} * 1000 + time.tv_nsec / 1'000'000; }

bool settled(const FileIdentity::Stamp& stamp, Instant now) {
    return !stamp.exists || now - instant_of(stamp.changed) > kSettledMs;
}

// The stamp of a path as it is (a link is followed, as the check's open follows it). A log that
// may be missing counts as missing while it is empty: a read of a file in write-ahead-log mode
// leaves an empty log beside it, which holds nothing a later read would take in.
std::optional<FileIdentity::Stamp> stamp_of(const fs::path& path, bool may_be_missing) {
    struct stat info {};
    FileIdentity::Stamp stamp;
    if (::stat(path.c_str(), &info) != 0) {
        if (may_be_missing && errno == ENOENT) return stamp;
        return std::nullopt;
    }
    if (may_be_missing && info.st_size == 0) return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return stamp;
}

}  // namespace

bool FileIdentity::Stamp::operator==(const Stamp& other) const {
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           same_time(modified, other.modified) && same_time(changed, other.changed);
}

std::optional<FileIdentity> identity_of(const fs::path& path) {
    const auto file = stamp_of(path, false);
    const auto log = stamp_of(fs::path(path.string() + "-wal"), true);
    if (!file || !log) return std::nullopt;
    return FileIdentity{path, *file, *log};
}

std::optional<BackupPreview> remembered_check(const fs::path& path) {
    const auto now = identity_of(path);
    if (!now) return std::nullopt;
    std::lock_guard lock(memory_mutex());
    for (const auto& kept : memory()) {
        if (kept.identity == *now) return kept.preview;
    }
    return std::nullopt;
}

void remember_check(const fs::path& path, const std::optional<FileIdentity>& before, const BackupPreview& preview,
                    Instant now) {
    const auto after = identity_of(path);
    if (!before || !after || !(*before == *after)) return;
    if (!settled(after->file, now) || !settled(after->log, now)) return;
    std::lock_guard lock(memory_mutex());
    auto& kept = memory();
    std::erase_if(kept, [&](const Remembered& r) { return r.identity.path == path; });
    kept.push_back({*after, preview});
    if (kept.size() > kKept) kept.pop_front();
}

}  // namespace tdm::backup
