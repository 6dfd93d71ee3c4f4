// Stops a check midway without waiting on a clock: while a StopAtRead lives, every database file
// opened is read through a counting layer over the system's file layer, and the stop source is
// asked to stop at the given page read, from inside the check's own read, so that the statement
// reading there (a b-tree's walk, a table's rows) is interrupted as a close would interrupt it.
// Read 0 never stops: that run only counts, to learn how many reads a whole check takes.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <stop_token>

namespace tdm::testing {

class StopAtRead {
public:
    explicit StopAtRead(std::int64_t read) {
        stop_read().store(read);
        reads().store(0);
        source() = std::stop_source();
        base() = sqlite3_vfs_find(nullptr);
        counting() = *base();
        counting().zName = "stop-at-read";
        counting().szOsFile = static_cast<int>(sizeof(File)) + base()->szOsFile;
        counting().xOpen = &open_file;
        sqlite3_vfs_register(&counting(), /*makeDflt=*/1);
    }
    ~StopAtRead() {
        sqlite3_vfs_unregister(&counting());
        sqlite3_vfs_register(base(), /*makeDflt=*/1);
    }
    StopAtRead(const StopAtRead&) = delete;
    StopAtRead& operator=(const StopAtRead&) = delete;

    std::stop_token token() const { return source().get_token(); }
    std::int64_t reads_done() const { return reads().load(); }

private:
    struct File {
        sqlite3_file file;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static std::atomic<std::int64_t>& reads() {
        static std::atomic<std::int64_t> count{0};
        return count;
    }
    static std::atomic<std::int64_t>& stop_read() {
        static std::atomic<std::int64_t> read{0};
        return read;
    }
    static std::stop_source& source() {
        static std::stop_source stop;
        return stop;
    }
    static sqlite3_vfs*& base() {
        static sqlite3_vfs* vfs = nullptr;
        return vfs;
    }
    static sqlite3_vfs& counting() {
        static sqlite3_vfs vfs{};
        return vfs;
    }

    static int read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
        if (++reads() == stop_read().load()) source().request_stop();
        return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
    }
    static int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
    static int write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        return real(f)->pMethods->xWrite(real(f), b, n, o);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
    static int sync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
    static int file_size(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
    static int lock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
    static int unlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
    static int reserved(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
    static int control(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
    static int sector_size(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int device(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }

    // Version 1: no shared memory and no memory map, so every page is read through read().
    static constexpr sqlite3_io_methods kMethods = {1,        &close,       &read,   &write,  &truncate,
                                                    &sync,    &file_size,   &lock,   &unlock, &reserved,
                                                    &control, &sector_size, &device, nullptr, nullptr,
                                                    nullptr,  nullptr,      nullptr, nullptr};

    static int open_file(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = base()->xOpen(base(), name, file->real, flags, out_flags);
        file->file.pMethods = rc == SQLITE_OK && file->real->pMethods ? &kMethods : nullptr;
        return rc;
    }
};

}  // namespace tdm::testing
