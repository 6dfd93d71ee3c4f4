#include "powercut/power_cut_vfs.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace tdm::testing {

namespace fs = std::filesystem;

namespace {

PowerCutDisk* g_disk = nullptr;

// The shim's file: its own header, then the real file of the "unix" VFS.
struct CutFile {
    sqlite3_file base;
    PowerCutDisk::Tracked* tracked;  // null for files without a name
};

sqlite3_file* real_of(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(CutFile));
}
PowerCutDisk::Tracked* tracked_of(sqlite3_file* file) { return reinterpret_cast<CutFile*>(file)->tracked; }

bool is_dead() { return g_disk->dead(); }

std::string read_whole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

void apply(std::string& content, const PowerCutDisk::Change& change, std::size_t keep_bytes) {
    if (change.truncate) {
        if (static_cast<std::size_t>(change.offset) < content.size()) content.resize(change.offset);
        return;
    }
    const std::size_t end = change.offset + keep_bytes;
    if (content.size() < end) content.resize(end, '\0');
    std::memcpy(content.data() + change.offset, change.bytes.data(), keep_bytes);
}

int cut_close(sqlite3_file* file) {
    sqlite3_file* real = real_of(file);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int cut_read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (is_dead()) return SQLITE_IOERR_READ;
    sqlite3_file* real = real_of(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}

int cut_write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (!g_disk->count_operation()) return SQLITE_IOERR_WRITE;
    sqlite3_file* real = real_of(file);
    int rc = real->pMethods->xWrite(real, buffer, amount, offset);
    if (rc == SQLITE_OK && tracked_of(file)) {
        std::lock_guard lock(g_disk->lock());
        tracked_of(file)->pending.push_back({false, offset, std::string(static_cast<const char*>(buffer), amount)});
    }
    return rc;
}

int cut_truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (!g_disk->count_operation()) return SQLITE_IOERR_TRUNCATE;
    sqlite3_file* real = real_of(file);
    int rc = real->pMethods->xTruncate(real, size);
    if (rc == SQLITE_OK && tracked_of(file)) {
        std::lock_guard lock(g_disk->lock());
        tracked_of(file)->pending.push_back({true, size, {}});
    }
    return rc;
}

int cut_sync(sqlite3_file* file, int flags) {
    // The test disk keeps its own record of what is durable, so the real disk is not asked to
    // flush: the cuts run at the speed of the file cache.
    (void)flags;
    if (!g_disk->count_operation()) return SQLITE_IOERR_FSYNC;
    if (tracked_of(file)) {
        std::lock_guard lock(g_disk->lock());
        auto* t = tracked_of(file);
        for (const auto& change : t->pending) apply(t->synced, change, change.bytes.size());
        t->pending.clear();
    }
    return SQLITE_OK;
}

int cut_file_size(sqlite3_file* file, sqlite3_int64* size) {
    if (is_dead()) return SQLITE_IOERR_FSTAT;
    sqlite3_file* real = real_of(file);
    return real->pMethods->xFileSize(real, size);
}
int cut_lock(sqlite3_file* file, int level) {
    if (is_dead()) return SQLITE_IOERR_LOCK;
    sqlite3_file* real = real_of(file);
    return real->pMethods->xLock(real, level);
}
// Unlocking still goes through after the cut: it only gives up the process's own locks.
int cut_unlock(sqlite3_file* file, int level) {
    sqlite3_file* real = real_of(file);
    int rc = real->pMethods->xUnlock(real, level);
    return is_dead() ? SQLITE_IOERR_UNLOCK : rc;
}
int cut_check_reserved(sqlite3_file* file, int* out) {
    if (is_dead()) return SQLITE_IOERR_CHECKRESERVEDLOCK;
    sqlite3_file* real = real_of(file);
    return real->pMethods->xCheckReservedLock(real, out);
}
int cut_file_control(sqlite3_file* file, int op, void* arg) {
    if (is_dead()) return SQLITE_IOERR;
    sqlite3_file* real = real_of(file);
    return real->pMethods->xFileControl(real, op, arg);
}
int cut_sector_size(sqlite3_file* file) {
    sqlite3_file* real = real_of(file);
    return real->pMethods->xSectorSize(real);
}
int cut_device(sqlite3_file* file) {
    sqlite3_file* real = real_of(file);
    return real->pMethods->xDeviceCharacteristics(real);
}
int cut_shm_map(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    if (is_dead()) return SQLITE_IOERR_SHMMAP;
    sqlite3_file* real = real_of(file);
    return real->pMethods->xShmMap(real, page, size, extend, out);
}
int cut_shm_lock(sqlite3_file* file, int offset, int n, int flags) {
    sqlite3_file* real = real_of(file);
    if (is_dead() && (flags & SQLITE_SHM_LOCK)) return SQLITE_IOERR_SHMLOCK;
    return real->pMethods->xShmLock(real, offset, n, flags);
}
void cut_shm_barrier(sqlite3_file* file) {
    sqlite3_file* real = real_of(file);
    real->pMethods->xShmBarrier(real);
}
int cut_shm_unmap(sqlite3_file* file, int delete_flag) {
    sqlite3_file* real = real_of(file);
    return real->pMethods->xShmUnmap(real, delete_flag);
}

// Version 2: no memory-mapped reads, so every read of a page passes through xRead.
const sqlite3_io_methods kMethods = {
    2,           cut_close,       cut_read,      cut_write,       cut_truncate,     cut_sync,
    cut_file_size, cut_lock,      cut_unlock,    cut_check_reserved, cut_file_control, cut_sector_size,
    cut_device,  cut_shm_map,     cut_shm_lock,  cut_shm_barrier, cut_shm_unmap,    nullptr,
    nullptr,
};

int cut_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    auto* cut = reinterpret_cast<CutFile*>(file);
    cut->base.pMethods = nullptr;
    cut->tracked = nullptr;
    if (is_dead()) return SQLITE_IOERR;
    sqlite3_file* real = real_of(file);
    int rc = g_disk->real()->xOpen(g_disk->real(), name, real, flags, out_flags);
    if (rc != SQLITE_OK) return rc;
    if (name) {
        std::lock_guard lock(g_disk->lock());
        cut->tracked = &g_disk->tracked(name);
    }
    cut->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int cut_delete(sqlite3_vfs*, const char* name, int sync_dir) {
    if (is_dead()) return SQLITE_IOERR_DELETE;
    int rc = g_disk->real()->xDelete(g_disk->real(), name, sync_dir);
    if (rc == SQLITE_OK) {
        std::lock_guard lock(g_disk->lock());
        auto& t = g_disk->tracked(name);
        t = PowerCutDisk::Tracked{};
        t.exists = false;
    }
    return rc;
}

int cut_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    if (is_dead()) return SQLITE_IOERR_ACCESS;
    return g_disk->real()->xAccess(g_disk->real(), name, flags, out);
}
int cut_full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_disk->real()->xFullPathname(g_disk->real(), name, size, out);
}
int cut_randomness(sqlite3_vfs*, int size, char* out) { return g_disk->real()->xRandomness(g_disk->real(), size, out); }
int cut_sleep(sqlite3_vfs*, int micros) { return g_disk->real()->xSleep(g_disk->real(), micros); }
int cut_current_time(sqlite3_vfs*, double* out) { return g_disk->real()->xCurrentTime(g_disk->real(), out); }
int cut_last_error(sqlite3_vfs*, int size, char* out) { return g_disk->real()->xGetLastError(g_disk->real(), size, out); }
int cut_current_time_ms(sqlite3_vfs*, sqlite3_int64* out) {
    return g_disk->real()->xCurrentTimeInt64(g_disk->real(), out);
}

}  // namespace

PowerCutDisk::PowerCutDisk(std::uint64_t cut_after) : cut_after_(cut_after), real_(sqlite3_vfs_find("unix")) {
    g_disk = this;
    vfs_.iVersion = 2;
    vfs_.szOsFile = static_cast<int>(sizeof(CutFile)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "powercut";
    vfs_.xOpen = cut_open;
    vfs_.xDelete = cut_delete;
    vfs_.xAccess = cut_access;
    vfs_.xFullPathname = cut_full_pathname;
    vfs_.xRandomness = cut_randomness;
    vfs_.xSleep = cut_sleep;
    vfs_.xCurrentTime = cut_current_time;
    vfs_.xGetLastError = cut_last_error;
    vfs_.xCurrentTimeInt64 = cut_current_time_ms;
    sqlite3_vfs_register(&vfs_, 1);
}

PowerCutDisk::~PowerCutDisk() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
    g_disk = nullptr;
}

bool PowerCutDisk::dead() const { return dead_.load(); }

std::uint64_t PowerCutDisk::operations() const {
    std::lock_guard lock(mutex_);
    return operations_;
}

bool PowerCutDisk::count_operation() {
    std::lock_guard lock(mutex_);
    if (dead_) return false;
    ++operations_;
    if (cut_after_ != 0 && operations_ >= cut_after_) dead_ = true;
    return !dead_;
}

PowerCutDisk::Tracked& PowerCutDisk::tracked(const std::string& path) {
    // The caller holds the lock.
    auto found = files_.find(path);
    if (found != files_.end() && found->second.exists) return found->second;
    Tracked fresh;
    fresh.synced = read_whole(path.c_str());
    return files_[path] = std::move(fresh);
}

void PowerCutDisk::survivors(const fs::path& from, const fs::path& to, std::mt19937_64& rng) const {
    std::lock_guard lock(mutex_);
    const fs::path folder = fs::weakly_canonical(from);
    for (const auto& [path, t] : files_) {
        const fs::path file(path);
        if (!t.exists || fs::weakly_canonical(file.parent_path()) != folder) continue;
        const std::string name = file.filename().string();
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, "-shm") == 0) continue;
        std::string content = t.synced;
        for (const auto& change : t.pending) {
            switch (rng() % 3) {
                case 0:
                    break;  // dropped
                case 1:
                    apply(content, change, change.bytes.size());
                    break;
                default: {
                    // Torn: the sectors before a boundary inside the write reached the disk.
                    if (change.truncate) break;
                    const std::int64_t first = (change.offset / 512 + 1) * 512;
                    const std::int64_t end = change.offset + static_cast<std::int64_t>(change.bytes.size());
                    if (first >= end) break;
                    const std::int64_t boundaries = (end - first + 511) / 512;
                    const std::int64_t cut = first + static_cast<std::int64_t>(rng() % boundaries) * 512;
                    apply(content, change, static_cast<std::size_t>(cut - change.offset));
                }
            }
        }
        std::ofstream out(to / name, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
}

}  // namespace tdm::testing
