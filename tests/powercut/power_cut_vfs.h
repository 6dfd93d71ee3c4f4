// A test disk that can lose its power. While a PowerCutDisk lives it is SQLite's default VFS: a
// thin layer over "unix" that passes every call through and keeps, per file, the content as of
// that file's last xSync and every write and truncation made since. After `cut_after` writes,
// truncations and syncs (counted over all files) the power goes: that call and every later one
// fails with an I/O error, so the program sees a dead disk. `survivors` then writes the files as
// a disk would hold them after the cut: what was synced is kept; each later write is dropped,
// kept, or torn at a 512-byte sector boundary, chosen by the seeded generator. -shm files are
// left out (SQLite rebuilds them), as are files without a name.
//
// Invariants: one PowerCutDisk at a time; the bookkeeping is behind one lock, so the start-up's
// parallel check may read through it; files opened before it was made are not seen.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace tdm::testing {

class PowerCutDisk {
public:
    // `cut_after` 0 never cuts (a dry run that only counts).
    explicit PowerCutDisk(std::uint64_t cut_after);
    ~PowerCutDisk();
    PowerCutDisk(const PowerCutDisk&) = delete;
    PowerCutDisk& operator=(const PowerCutDisk&) = delete;

    bool dead() const;
    // Writes, truncations and syncs seen so far.
    std::uint64_t operations() const;
    // Writes the surviving image of every tracked file whose parent folder is `from` into `to`,
    // under the same name.
    void survivors(const std::filesystem::path& from, const std::filesystem::path& to, std::mt19937_64& rng) const;

    // The per-file record the VFS keeps (public for the VFS callbacks).
    struct Change {
        bool truncate = false;
        std::int64_t offset = 0;  // the new size for a truncation
        std::string bytes;
    };
    struct Tracked {
        std::string synced;            // the content as of the last xSync
        std::vector<Change> pending;   // writes and truncations since
        bool exists = true;
    };

    // The callbacks' entry points.
    bool count_operation();  // false once the power is gone
    Tracked& tracked(const std::string& path);
    std::mutex& lock() const { return mutex_; }
    sqlite3_vfs* real() const { return real_; }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Tracked> files_;
    std::uint64_t cut_after_;
    std::uint64_t operations_ = 0;
    std::atomic<bool> dead_{false};  // read on every call without the lock
    sqlite3_vfs* real_;
    sqlite3_vfs vfs_{};
};

}  // namespace tdm::testing
