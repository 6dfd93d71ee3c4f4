/*
 * Models beside the real files what a disk would hold after a power cut. CutCalls takes the
 * program's file calls, asks count_operation whether the power is still on, makes the real call,
 * then records its effect in the PowerCutDisk. Writes and truncations queue in a file's Content
 * until a sync folds them into its synced bytes; names pass from names_ to durable_ when their
 * folder is synced. survivors starts from durable_, gives each queued change a random fate, then
 * adds the real files the model has no record of.
 */
#include "powercut/power_cut_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "util/file_calls.h"

namespace tdm::testing {

namespace fs = std::filesystem;

namespace {

// Set by the constructor and cleared by the destructor; current() hands it out.
PowerCutDisk* g_disk = nullptr;

// A file that cannot be opened reads as empty, the same as one with no bytes.
std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// keep_bytes counts only for a write; a torn one passes less than its full size. A write past the
// end fills the gap with zeros: 10 bytes of content and 5 bytes kept at offset 20 give 25 bytes,
// with 10 to 19 zero.
void apply(std::string& content, const PowerCutDisk::Change& change, std::size_t keep_bytes) {
    if (change.truncate) {
        // Content already shorter than the new size stays as it is, which happens when an earlier
        // write that would have grown it was dropped.
        if (static_cast<std::size_t>(change.offset) < content.size()) content.resize(change.offset);
        return;
    }
    const std::size_t end = change.offset + keep_bytes;
    if (content.size() < end) content.resize(end, '\0');
    std::memcpy(content.data() + change.offset, change.bytes.data(), keep_bytes);
}

// The content a cut leaves: the synced bytes, then each later change dropped, kept or torn.
std::string after_cut(const PowerCutDisk::Content& file, std::mt19937_64& rng) {
    std::string content = file.synced;
    for (const auto& change : file.pending) {
        // Each change is drawn on its own, so a later write can survive while an earlier one is
        // lost, as on a disk that reorders its cache.
        switch (rng() % 3) {
            case 0: break;  // dropped
            case 1: apply(content, change, change.bytes.size()); break;
            default: {
                // Torn: the sectors before a boundary inside the write reached the disk.
                if (change.truncate) break;
                // The first sector boundary past the start of the write. For 1500 bytes at offset
                // 100, first is 512 and end is 1600, so there are 3 boundaries (512, 1024, 1536)
                // and the kept part is 412, 924 or 1436 bytes.
                const std::int64_t first = (change.offset / 512 + 1) * 512;
                const std::int64_t end = change.offset + static_cast<std::int64_t>(change.bytes.size());
                // A write that crosses no boundary cannot tear, so it is dropped whole: 512 bytes
                // at offset 0 have first and end both at 512.
                if (first >= end) break;
                const std::int64_t boundaries = (end - first + 511) / 512;
                const std::int64_t cut = first + static_cast<std::int64_t>(rng() % boundaries) * 512;
                apply(content, change, static_cast<std::size_t>(cut - change.offset));
            }
        }
    }
    return content;
}

// The slash check keeps /a/bc from counting as under /a/b. The folder itself is not under itself.
bool is_under(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool is_shared_memory(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 4, 4, "-shm") == 0;
}

void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Answers as a failed system call does, so callers can return it directly.
int dead_disk() {
    errno = EIO;
    return -1;
}

// The program's own file calls, passed on to the system and told to the model. A descriptor the
// model did not open (a file made in a folder held open by descriptor) is passed on unseen.
class CutCalls final : public files::FileCalls {
public:
    explicit CutCalls(PowerCutDisk& disk) : disk_(disk) {}

    // An open is not counted as an operation, but it fails once the power is gone.
    int open(const char* path, int flags, mode_t mode) override {
        if (disk_.dead()) return dead_disk();
        const std::string key = PowerCutDisk::key_of(path);
        // Must be asked before the open, since O_CREAT would make the file and hide that it is
        // new.
        const bool existed = ::access(path, F_OK) == 0;
        const int fd = ::open(path, flags, mode);
        if (fd < 0) return fd;
        std::lock_guard lock(mutex_);
        if (flags & O_DIRECTORY) {
            folders_[fd] = key;
        } else {
            auto* file = disk_.open(key, existed);
            if (existed && (flags & O_TRUNC)) disk_.truncate(file, 0);
            files_[fd] = {file, (flags & O_APPEND) != 0};
        }
        return fd;
    }

    ssize_t write(int fd, const void* bytes, std::size_t size) override {
        Open file = find(fd);
        if (!disk_.count_operation()) return dead_disk();
        // The offset must be known before the write moves it. An appending descriptor writes at
        // the end wherever its position stands, so the end is what is recorded.
        const off_t at = file.content ? ::lseek(fd, 0, file.append ? SEEK_END : SEEK_CUR) : 0;
        const ssize_t written = ::write(fd, bytes, size);
        // Only the bytes the system took are recorded, so a short write stays short in the model.
        if (written > 0 && file.content) disk_.write(file.content, at, bytes, static_cast<std::size_t>(written));
        return written;
    }

    // The model alone keeps what is durable, so the real disk is not asked to flush.
    int sync(int fd) override {
        if (!disk_.count_operation()) return dead_disk();
        std::string folder;
        PowerCutDisk::Content* content = nullptr;
        {
            // The entries are copied out and the lock released before the model is called.
            std::lock_guard lock(mutex_);
            if (auto f = folders_.find(fd); f != folders_.end()) folder = f->second;
            if (auto f = files_.find(fd); f != files_.end()) content = f->second.content;
        }
        if (!folder.empty()) disk_.sync_folder(folder);
        if (content) disk_.sync(content);
        return 0;
    }

    int close(int fd) override {
        {
            std::lock_guard lock(mutex_);
            // Forgotten before the real close: once closed, the number may go to another thread's
            // open, whose new entry would then be erased.
            folders_.erase(fd);
            files_.erase(fd);
        }
        return ::close(fd);
    }

    int rename(const char* from, const char* to) override {
        if (!disk_.count_operation()) return dead_disk();
        // Done while the file still has its old name, as its content is read through that name.
        // The model's rename moves nothing for a name it does not know.
        disk_.meet(PowerCutDisk::key_of(from));
        const int rc = std::rename(from, to);
        if (rc == 0) disk_.rename(PowerCutDisk::key_of(from), PowerCutDisk::key_of(to));
        return rc;
    }

    int rename_no_replace(const char* from, const char* to) override {
        if (!disk_.count_operation()) return dead_disk();
        disk_.meet(PowerCutDisk::key_of(from));
        // An existing target makes this fail, and the model then keeps its names unchanged.
        const int rc = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
        if (rc == 0) disk_.rename(PowerCutDisk::key_of(from), PowerCutDisk::key_of(to));
        return rc;
    }

    int remove(const char* path) override {
        if (!disk_.count_operation()) return dead_disk();
        // Gives the file a durable name and content first, so that a cut before the folder's sync
        // brings it back.
        disk_.meet(PowerCutDisk::key_of(path));
        const int rc = ::unlink(path);
        if (rc == 0) disk_.remove(PowerCutDisk::key_of(path));
        return rc;
    }

    int make_folder(const char* path, mode_t mode) override {
        if (!disk_.count_operation()) return dead_disk();
        const int rc = ::mkdir(path, mode);
        // Only a folder really made here is marked unsynced; one that was already there makes
        // mkdir fail.
        if (rc == 0) disk_.make_folder(PowerCutDisk::key_of(path));
        return rc;
    }

private:
    // Null content stands for a descriptor the model does not follow.
    struct Open {
        PowerCutDisk::Content* content = nullptr;
        bool append = false;
    };
    Open find(int fd) {
        std::lock_guard lock(mutex_);
        auto f = files_.find(fd);
        return f == files_.end() ? Open{} : f->second;
    }

    PowerCutDisk& disk_;
    std::mutex mutex_;
    std::map<int, Open> files_;
    std::map<int, std::string> folders_;
};

}  // namespace

// CutCalls only keeps the reference, so it can be made before the disk is fully built. The calls
// are switched over last, when g_disk is set.
PowerCutDisk::PowerCutDisk(std::uint64_t cut_after) : cut_after_(cut_after), calls_(std::make_unique<CutCalls>(*this)) {
    install_vfs();
    g_disk = this;
    files::use_file_calls(calls_.get());
}

PowerCutDisk::~PowerCutDisk() {
    // Taken out of use before the member calls_ is destroyed.
    files::use_file_calls(nullptr);
    g_disk = nullptr;
}

PowerCutDisk* PowerCutDisk::current() { return g_disk; }

bool PowerCutDisk::dead() const { return dead_.load(); }

std::uint64_t PowerCutDisk::operations() const {
    std::lock_guard lock(mutex_);
    return operations_;
}

// Purely textual beyond the working folder: from /w, x/../f and f both give /w/f, but links are
// not resolved.
std::string PowerCutDisk::key_of(const char* path) { return fs::absolute(path).lexically_normal().string(); }

bool PowerCutDisk::count_operation() {
    std::lock_guard lock(mutex_);
    if (dead_) return false;
    ++operations_;
    // The call that reaches the limit already fails: with cut_after 3, two operations succeed, the
    // third gets false, and the count stays at 3.
    if (cut_after_ != 0 && operations_ >= cut_after_) dead_ = true;
    return !dead_;
}

PowerCutDisk::Content* PowerCutDisk::open(const std::string& path, bool existed) {
    std::lock_guard lock(mutex_);
    // A second open gets the same Content, so descriptors on one file share its pending changes.
    if (auto found = names_.find(path); found != names_.end()) return found->second;
    auto& file = *contents_.emplace_back(std::make_unique<Content>());
    // A file the model meets for the first time, already there, was there before the disk.
    if (existed) {
        file.synced = read_whole(path);
        durable_[path] = &file;
    }
    // For a new file only names_ gets the path; until its folder is synced, a cut loses the file
    // however often its content was synced.
    names_[path] = &file;
    seen_.insert(path);
    return &file;
}

void PowerCutDisk::meet(const std::string& path) {
    if (::access(path.c_str(), F_OK) == 0) open(path, true);
}

void PowerCutDisk::write(Content* file, std::int64_t offset, const void* bytes, std::size_t size) {
    std::lock_guard lock(mutex_);
    file->pending.push_back({false, offset, std::string(static_cast<const char*>(bytes), size)});
}

void PowerCutDisk::truncate(Content* file, std::int64_t size) {
    std::lock_guard lock(mutex_);
    file->pending.push_back({true, size, {}});
}

void PowerCutDisk::sync(Content* file) {
    std::lock_guard lock(mutex_);
    // Applied whole and in order, as later writes may overlap earlier ones.
    for (const auto& change : file->pending) apply(file->synced, change, change.bytes.size());
    file->pending.clear();
}

void PowerCutDisk::sync_folder(const std::string& folder) {
    std::lock_guard lock(mutex_);
    auto in_folder = [&](const std::string& path) { return fs::path(path).parent_path() == folder; };
    // The folder's durable names are replaced, not merged, so names since removed or renamed away
    // go too. Only direct children are touched; a subfolder needs its own sync.
    std::erase_if(durable_, [&](const auto& entry) { return in_folder(entry.first); });
    for (const auto& [path, file] : names_) {
        if (in_folder(path)) durable_[path] = file;
    }
    std::erase_if(unsynced_folders_, in_folder);
}

void PowerCutDisk::make_folder(const std::string& path) {
    std::lock_guard lock(mutex_);
    unsynced_folders_.insert(path);
}

void PowerCutDisk::rename(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    // Recorded even when the source is unknown, so survivors does not copy the target from the
    // real disk.
    seen_.insert(to);
    auto found = names_.find(from);
    if (found == names_.end()) return;
    names_[to] = found->second;
    names_.erase(found);
}

void PowerCutDisk::remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    // durable_ and seen_ keep the path: the file returns after a cut until the folder is synced,
    // and then with the model's content.
    names_.erase(path);
}

void PowerCutDisk::survivors(const fs::path& from, const fs::path& to, std::mt19937_64& rng) const {
    std::lock_guard lock(mutex_);
    const std::string root = key_of(from.c_str());
    // A folder made and not yet synced into its own folder is lost with everything in it.
    auto lost = [&](const std::string& path) {
        for (const auto& folder : unsynced_folders_) {
            if (path == folder || is_under(path, folder)) return true;
        }
        return false;
    };
    // The map's fixed order makes the same seed give the same outcome for the same recorded
    // changes.
    for (const auto& [path, file] : durable_) {
        if (!is_under(path, root) || is_shared_memory(path) || lost(path)) continue;
        write_file(to / fs::path(path).lexically_relative(root), after_cut(*file, rng));
    }
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const std::string path = key_of(entry.path().c_str());
        // A name in seen_ is skipped even if the file is on the real disk: it may have been made
        // and not yet synced into its folder.
        if (!entry.is_regular_file() || seen_.contains(path) || is_shared_memory(path) || lost(path)) continue;
        write_file(to / fs::path(path).lexically_relative(root), read_whole(path));
    }
}

}  // namespace tdm::testing
