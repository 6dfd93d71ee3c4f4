// The SQLite side of the PowerCutDisk: a VFS over "unix", made the process's default once and
// kept for good. While no disk lives it passes every call through unseen; while one lives it
// tells the disk every write, truncation, sync and deletion, and fails every call once the power
// is gone.
#include <sqlite3.h>
#include <unistd.h>

#include <string>

#include "powercut/power_cut_disk.h"

namespace tdm::testing {

namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs{};

// The shim's file: its own header, then the real file of the "unix" VFS.
struct CutFile {
    sqlite3_file base;
    PowerCutDisk* disk;              // the disk it was opened on; null when none lived
    PowerCutDisk::Content* content;  // null for files without a name
    std::string* sync_folder;        // the folder to sync at the first sync, as SQLite does for a journal
};

CutFile* cut_of(sqlite3_file* file) { return reinterpret_cast<CutFile*>(file); }
sqlite3_file* real_of(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(CutFile));
}

// A file opened on a disk that is gone since (or with none) is passed through.
PowerCutDisk* disk_of(sqlite3_file* file) {
    PowerCutDisk* disk = cut_of(file)->disk;
    return disk && disk == PowerCutDisk::current() ? disk : nullptr;
}
bool is_dead(sqlite3_file* file) {
    PowerCutDisk* disk = disk_of(file);
    return disk && disk->dead();
}
bool is_dead() { return PowerCutDisk::current() && PowerCutDisk::current()->dead(); }

int cut_close(sqlite3_file* file) {
    delete cut_of(file)->sync_folder;
    cut_of(file)->sync_folder = nullptr;
    sqlite3_file* real = real_of(file);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int cut_read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (is_dead(file)) return SQLITE_IOERR_READ;
    sqlite3_file* real = real_of(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}

int cut_write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    PowerCutDisk* disk = disk_of(file);
    if (disk && !disk->count_operation()) return SQLITE_IOERR_WRITE;
    sqlite3_file* real = real_of(file);
    int rc = real->pMethods->xWrite(real, buffer, amount, offset);
    if (rc == SQLITE_OK && disk && cut_of(file)->content) {
        disk->write(cut_of(file)->content, offset, buffer, static_cast<std::size_t>(amount));
    }
    return rc;
}

int cut_truncate(sqlite3_file* file, sqlite3_int64 size) {
    PowerCutDisk* disk = disk_of(file);
    if (disk && !disk->count_operation()) return SQLITE_IOERR_TRUNCATE;
    sqlite3_file* real = real_of(file);
    int rc = real->pMethods->xTruncate(real, size);
    if (rc == SQLITE_OK && disk && cut_of(file)->content) disk->truncate(cut_of(file)->content, size);
    return rc;
}

int cut_sync(sqlite3_file* file, int flags) {
    PowerCutDisk* disk = disk_of(file);
    if (!disk) {
        sqlite3_file* real = real_of(file);
        return real->pMethods->xSync(real, flags);
    }
    // The disk keeps its own record of what is durable, so the real disk is not asked to flush:
    // the cuts run at the speed of the file cache.
    if (!disk->count_operation()) return SQLITE_IOERR_FSYNC;
    CutFile* cut = cut_of(file);
    if (cut->content) disk->sync(cut->content);
    if (cut->sync_folder) {
        disk->sync_folder(*cut->sync_folder);
        delete cut->sync_folder;
        cut->sync_folder = nullptr;
    }
    return SQLITE_OK;
}

int cut_file_size(sqlite3_file* file, sqlite3_int64* size) {
    if (is_dead(file)) return SQLITE_IOERR_FSTAT;
    sqlite3_file* real = real_of(file);
    return real->pMethods->xFileSize(real, size);
}
int cut_lock(sqlite3_file* file, int level) {
    if (is_dead(file)) return SQLITE_IOERR_LOCK;
    sqlite3_file* real = real_of(file);
    return real->pMethods->xLock(real, level);
}
// Unlocking still goes through after the cut: it only gives up the process's own locks.
int cut_unlock(sqlite3_file* file, int level) {
    sqlite3_file* real = real_of(file);
    int rc = real->pMethods->xUnlock(real, level);
    return is_dead(file) ? SQLITE_IOERR_UNLOCK : rc;
}
int cut_check_reserved(sqlite3_file* file, int* out) {
    if (is_dead(file)) return SQLITE_IOERR_CHECKRESERVEDLOCK;
    sqlite3_file* real = real_of(file);
    return real->pMethods->xCheckReservedLock(real, out);
}
int cut_file_control(sqlite3_file* file, int op, void* arg) {
    if (is_dead(file)) return SQLITE_IOERR;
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
    if (is_dead(file)) return SQLITE_IOERR_SHMMAP;
    sqlite3_file* real = real_of(file);
    return real->pMethods->xShmMap(real, page, size, extend, out);
}
int cut_shm_lock(sqlite3_file* file, int offset, int n, int flags) {
    sqlite3_file* real = real_of(file);
    if (is_dead(file) && (flags & SQLITE_SHM_LOCK)) return SQLITE_IOERR_SHMLOCK;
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
    2,
    cut_close,
    cut_read,
    cut_write,
    cut_truncate,
    cut_sync,
    cut_file_size,
    cut_lock,
    cut_unlock,
    cut_check_reserved,
    cut_file_control,
    cut_sector_size,
    cut_device,
    cut_shm_map,
    cut_shm_lock,
    cut_shm_barrier,
    cut_shm_unmap,
    nullptr,
    nullptr,
};

std::string folder_of(const std::string& key) { return key.substr(0, key.find_last_of('/')); }

int cut_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    CutFile* cut = cut_of(file);
    cut->base.pMethods = nullptr;
    cut->disk = PowerCutDisk::current();
    cut->content = nullptr;
    cut->sync_folder = nullptr;
    if (is_dead()) return SQLITE_IOERR;
    const bool existed = name && ::access(name, F_OK) == 0;
    sqlite3_file* real = real_of(file);
    int rc = g_real->xOpen(g_real, name, real, flags, out_flags);
    if (rc != SQLITE_OK) return rc;
    if (name && cut->disk) {
        const std::string key = PowerCutDisk::key_of(name);
        cut->content = cut->disk->open(key, existed);
        const int journal = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL;
        if ((flags & SQLITE_OPEN_CREATE) && (flags & journal)) cut->sync_folder = new std::string(folder_of(key));
    }
    cut->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int cut_delete(sqlite3_vfs*, const char* name, int sync_dir) {
    PowerCutDisk* disk = PowerCutDisk::current();
    if (!disk) return g_real->xDelete(g_real, name, sync_dir);
    if (disk->dead()) return SQLITE_IOERR_DELETE;
    const std::string key = PowerCutDisk::key_of(name);
    disk->meet(key);
    int rc = g_real->xDelete(g_real, name, sync_dir);
    if (rc == SQLITE_OK) {
        disk->remove(key);
        if (sync_dir) disk->sync_folder(folder_of(key));
    }
    return rc;
}

int cut_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    if (is_dead()) return SQLITE_IOERR_ACCESS;
    return g_real->xAccess(g_real, name, flags, out);
}
int cut_full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
int cut_randomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int cut_sleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int cut_current_time(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int cut_last_error(sqlite3_vfs*, int size, char* out) { return g_real->xGetLastError(g_real, size, out); }
int cut_current_time_ms(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

}  // namespace

void PowerCutDisk::install_vfs() {
    if (g_real) return;
    g_real = sqlite3_vfs_find("unix");
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = static_cast<int>(sizeof(CutFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "powercut";
    g_vfs.xOpen = cut_open;
    g_vfs.xDelete = cut_delete;
    g_vfs.xAccess = cut_access;
    g_vfs.xFullPathname = cut_full_pathname;
    g_vfs.xRandomness = cut_randomness;
    g_vfs.xSleep = cut_sleep;
    g_vfs.xCurrentTime = cut_current_time;
    g_vfs.xGetLastError = cut_last_error;
    g_vfs.xCurrentTimeInt64 = cut_current_time_ms;
    sqlite3_vfs_register(&g_vfs, 1);
}

}  // namespace tdm::testing
