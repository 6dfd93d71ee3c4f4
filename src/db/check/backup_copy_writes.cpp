#include "db/check/backup_copy_writes.h"

#include <cstring>
#include <new>
#include <vector>

namespace tdm::db {

namespace {

constexpr const char* kName = "tdm-gathered-writes";
// SQLite's own file layer writes at most 128 KiB less one byte in one call.
constexpr std::size_t kRunBytes = 64 * 1024;

// The run of bytes held back: `bytes` belong at `offset` of the file.
struct Run {
    std::vector<char> bytes;
    sqlite3_int64 offset = 0;
};

// Our file: the underlying file of the default layer sits right behind it in the same block.
struct GatheredFile {
    sqlite3_file base;
    sqlite3_file* real;
    Run* run;  // null for every file but a main database
};

sqlite3_vfs* g_default = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

GatheredFile* self(sqlite3_file* file) { return reinterpret_cast<GatheredFile*>(file); }
const sqlite3_io_methods& real_methods(GatheredFile* f) { return *f->real->pMethods; }

int flush(GatheredFile* f) {
    if (!f->run || f->run->bytes.empty()) return SQLITE_OK;
    const int rc =
        real_methods(f).xWrite(f->real, f->run->bytes.data(), static_cast<int>(f->run->bytes.size()), f->run->offset);
    f->run->bytes.clear();
    return rc;
}

int x_close(sqlite3_file* file) {
    GatheredFile* f = self(file);
    const int flushed = flush(f);
    const int closed = real_methods(f).xClose(f->real);
    delete f->run;
    return flushed != SQLITE_OK ? flushed : closed;
}

int x_read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    GatheredFile* f = self(file);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real_methods(f).xRead(f->real, out, amount, offset);
}

int x_write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    GatheredFile* f = self(file);
    if (!f->run) return real_methods(f).xWrite(f->real, data, amount, offset);
    Run& run = *f->run;
    const bool follows = offset == run.offset + static_cast<sqlite3_int64>(run.bytes.size());
    if (!run.bytes.empty() && (!follows || run.bytes.size() + amount > kRunBytes)) {
        if (int rc = flush(f); rc != SQLITE_OK) return rc;
    }
    if (static_cast<std::size_t>(amount) > kRunBytes) return real_methods(f).xWrite(f->real, data, amount, offset);
    if (run.bytes.empty()) run.offset = offset;
    const char* bytes = static_cast<const char*>(data);
    run.bytes.insert(run.bytes.end(), bytes, bytes + amount);
    return SQLITE_OK;
}

int x_truncate(sqlite3_file* file, sqlite3_int64 size) {
    GatheredFile* f = self(file);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real_methods(f).xTruncate(f->real, size);
}

int x_sync(sqlite3_file* file, int flags) {
    GatheredFile* f = self(file);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real_methods(f).xSync(f->real, flags);
}

int x_file_size(sqlite3_file* file, sqlite3_int64* size) {
    GatheredFile* f = self(file);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real_methods(f).xFileSize(f->real, size);
}

int x_lock(sqlite3_file* file, int level) { return real_methods(self(file)).xLock(self(file)->real, level); }

int x_unlock(sqlite3_file* file, int level) {
    GatheredFile* f = self(file);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real_methods(f).xUnlock(f->real, level);
}

int x_check_reserved_lock(sqlite3_file* file, int* out) {
    return real_methods(self(file)).xCheckReservedLock(self(file)->real, out);
}

// A file control may look at the file (its size, an atomic-write batch), so the run goes first.
int x_file_control(sqlite3_file* file, int op, void* arg) {
    GatheredFile* f = self(file);
    if (int rc = flush(f); rc != SQLITE_OK) return rc;
    return real_methods(f).xFileControl(f->real, op, arg);
}

int x_sector_size(sqlite3_file* file) { return real_methods(self(file)).xSectorSize(self(file)->real); }

int x_device_characteristics(sqlite3_file* file) {
    return real_methods(self(file)).xDeviceCharacteristics(self(file)->real);
}

// The copy of a database in write-ahead-log mode says so in its header, so SQLite opens it in that
// mode once before it is switched to a single file: shared memory passes straight through.
int x_shm_map(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return real_methods(self(file)).xShmMap(self(file)->real, region, size, extend, out);
}

int x_shm_lock(sqlite3_file* file, int offset, int n, int flags) {
    return real_methods(self(file)).xShmLock(self(file)->real, offset, n, flags);
}

void x_shm_barrier(sqlite3_file* file) { real_methods(self(file)).xShmBarrier(self(file)->real); }

int x_shm_unmap(sqlite3_file* file, int delete_flag) {
    return real_methods(self(file)).xShmUnmap(self(file)->real, delete_flag);
}

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    GatheredFile* f = self(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->run = nullptr;
    std::memset(f->real, 0, static_cast<std::size_t>(g_default->szOsFile));
    const int rc = g_default->xOpen(g_default, name, f->real, flags, out_flags);
    if (rc != SQLITE_OK || !f->real->pMethods) {
        // SQLite calls no method of a file whose open failed.
        file->pMethods = nullptr;
        return rc;
    }
    if (flags & SQLITE_OPEN_MAIN_DB) {
        f->run = new (std::nothrow) Run;
        if (f->run) f->run->bytes.reserve(kRunBytes);
    }
    file->pMethods = &g_methods;
    return SQLITE_OK;
}

// Version 2 methods: no memory map, so every read of the file goes through x_read.
void register_layer() {
    g_default = sqlite3_vfs_find(nullptr);
    g_vfs = *g_default;
    g_vfs.szOsFile = static_cast<int>(sizeof(GatheredFile)) + g_default->szOsFile;
    g_vfs.zName = kName;
    g_vfs.pNext = nullptr;
    g_vfs.xOpen = x_open;
    g_methods = sqlite3_io_methods{};
    g_methods.iVersion = 2;
    g_methods.xClose = x_close;
    g_methods.xRead = x_read;
    g_methods.xWrite = x_write;
    g_methods.xTruncate = x_truncate;
    g_methods.xSync = x_sync;
    g_methods.xFileSize = x_file_size;
    g_methods.xLock = x_lock;
    g_methods.xUnlock = x_unlock;
    g_methods.xCheckReservedLock = x_check_reserved_lock;
    g_methods.xFileControl = x_file_control;
    g_methods.xSectorSize = x_sector_size;
    g_methods.xDeviceCharacteristics = x_device_characteristics;
    g_methods.xShmMap = x_shm_map;
    g_methods.xShmLock = x_shm_lock;
    g_methods.xShmBarrier = x_shm_barrier;
    g_methods.xShmUnmap = x_shm_unmap;
    sqlite3_vfs_register(&g_vfs, 0);
}

}  // namespace

const char* gathered_writes_vfs() {
    static const bool registered = (register_layer(), true);
    (void)registered;
    return kName;
}

int flush_gathered_writes(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (int rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file); rc != SQLITE_OK) return rc;
    if (!file || file->pMethods != &g_methods) return SQLITE_OK;
    return flush(self(file));
}

}  // namespace tdm::db
