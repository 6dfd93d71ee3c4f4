// A test disk that can lose its power. While a PowerCutDisk lives, every file the program writes
// goes through it twice over: SQLite's files through a thin VFS over "unix" that is the default
// for the whole process (power_cut_vfs.cpp), and the program's own files (backup copies renamed
// into place, branch files, the restore marker, exports) through files::file_calls(). Both pass
// every call on to the real disk and tell the disk model what happened.
//
// The model keeps a file's content apart from its names, as a disk does:
//  - a file's content is what its last sync left, plus the writes and truncations made since;
//  - a name made, renamed or removed is only certain once its folder is synced; until then the
//    folder keeps the names it had at its last sync (or when the disk first saw them).
// SQLite syncs the folder of a journal or log it makes at that file's first sync, and of a file
// it deletes when asked to; the VFS does the same to the model.
//
// After `cut_after` writes, truncations, syncs, renames, removals and new folders (counted over all files) the
// power goes: that call and every later one fails with an I/O error, so the program sees a dead
// disk. `survivors` then writes the folder tree as the disk would hold it after the cut: the
// names its folders were last synced with, each file with its synced content and each later
// write dropped, kept, or torn at a 512-byte sector boundary, chosen by the seeded generator.
// Files the model never saw are copied as they stand. -shm files are left out (SQLite rebuilds
// them). A folder made while the disk lived is lost, with all in it, until the folder that holds
// it is synced.
//
// Invariants: one PowerCutDisk at a time; the bookkeeping is behind one lock, so the start-up's
// parallel check and the background copy check may go through it; files opened before it was
// made pass through unseen.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tdm::files {
class FileCalls;
}

namespace tdm::testing {

class PowerCutDisk {
public:
    // `cut_after` 0 never cuts (a dry run that only counts).
    explicit PowerCutDisk(std::uint64_t cut_after);
    ~PowerCutDisk();
    PowerCutDisk(const PowerCutDisk&) = delete;
    PowerCutDisk& operator=(const PowerCutDisk&) = delete;

    // Makes the VFS the process's default. Called once before the program opens any database:
    // a layer of the program that wraps the default VFS keeps the one it first found.
    static void install_vfs();
    // The disk alive at this moment, or null.
    static PowerCutDisk* current();

    bool dead() const;
    // Counted operations so far.
    std::uint64_t operations() const;
    // Writes the files under `from` as they stand after the cut into `to`, under the same
    // relative paths.
    void survivors(const std::filesystem::path& from, const std::filesystem::path& to, std::mt19937_64& rng) const;

    struct Change {
        bool truncate = false;
        std::int64_t offset = 0;  // the new size for a truncation
        std::string bytes;
    };
    struct Content {
        std::string synced;           // as of the last sync
        std::vector<Change> pending;  // writes and truncations since
    };

    // The model's entry points for the VFS and the file calls; each takes the lock. Paths are
    // absolute and normal (key_of).
    static std::string key_of(const char* path);
    bool count_operation();  // false once the power is gone
    // The content behind `path`, made empty and not yet named on the disk when the file did not
    // exist before it was opened.
    Content* open(const std::string& path, bool existed);
    // Makes an existing file the model has not seen yet known to it, before it is renamed or removed.
    void meet(const std::string& path);
    void write(Content* file, std::int64_t offset, const void* bytes, std::size_t size);
    void truncate(Content* file, std::int64_t size);
    void sync(Content* file);
    void sync_folder(const std::string& folder);
    void rename(const std::string& from, const std::string& to);
    void remove(const std::string& path);
    void make_folder(const std::string& path);

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Content>> contents_;  // every file seen; never freed while the disk lives
    std::map<std::string, Content*> names_;           // the names as the program sees them
    std::map<std::string, Content*> durable_;         // the names a cut keeps
    std::set<std::string> seen_;                      // every name the model has had a say on
    std::set<std::string> unsynced_folders_;          // folders made whose name a cut loses
    std::uint64_t cut_after_;
    std::uint64_t operations_ = 0;
    std::atomic<bool> dead_{false};  // read on every call without the lock
    std::unique_ptr<files::FileCalls> calls_;
};

}  // namespace tdm::testing
