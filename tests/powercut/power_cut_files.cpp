// The C library's checked wrappers would stand in the way of the definitions below.
#undef _FORTIFY_SOURCE
#include "powercut/power_cut_files.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "powercut/power_cut_vfs.h"

namespace tdm::testing {

namespace fs = std::filesystem;

namespace {

// The C library's own functions, found once.
template <typename F>
F real(const char* name) {
    // RTLD_NEXT looks past this executable, whose own definitions below would otherwise be found
    // and call themselves without end.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using CloseFn = int (*)(int);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using TruncateFn = int (*)(int, off_t);
using SyncFn = int (*)(int);
using RenameFn = int (*)(const char*, const char*);
using PathFn = int (*)(const char*);
using UnlinkAtFn = int (*)(int, const char*, int);
using MkdirFn = int (*)(const char*, mode_t);
using FopenFn = FILE* (*)(const char*, const char*);
using FcloseFn = int (*)(FILE*);

// One change since the file's last sync. A truncation uses only offset, a write only offset and
// bytes.
struct Change {
    bool truncate = false;
    std::int64_t offset = 0;  // the new size for a truncation
    std::string bytes;
};

// A file's content apart from its name. Entries and handles point to it by its index in
// Model::files, so it stays the same node through a rename.
struct FileNode {
    bool loaded = false;  // false: never touched, its content is what the real disk holds
    std::string synced;
    std::vector<Change> pending;
};

struct Entry {
    bool folder = false;
    int file = -1;  // the FileNode of a file
};

// The program's changes go to now; a sync of the folder copies now over synced, and survivors
// reads only synced.
struct Folder {
    std::map<std::string, Entry> synced;
    std::map<std::string, Entry> now;
};

// What a descriptor was opened on. A rename does not update the path, but writes go by the file
// index and still reach the right node.
struct Handle {
    std::string path;
    bool folder = false;
    int file = -1;
};

struct Model {
    PowerCutDisk* disk = nullptr;
    std::string root;  // with no trailing "/"
    std::mutex mutex;
    // Only grows, so an index stays good for the model's life. A reference into it does not:
    // adding a node may move them.
    std::vector<FileNode> files;
    // Keyed by absolute, normal path, and filled as folders are first touched.
    std::map<std::string, Folder> folders;
    // Behind a lock of its own, taken last and never held across a call: a close comes from the
    // database layer too, while it holds the disk's lock, and the disk's lock is taken inside
    // `mutex` (the lock order is mutex, then the disk's, then handles_mutex).
    std::mutex handles_mutex;
    std::map<int, Handle> handles;
};

void keep_handle(Model& m, int fd, Handle handle) {
    std::lock_guard lock(m.handles_mutex);
    // Assigning replaces what a reused descriptor number may still have on record.
    m.handles[fd] = std::move(handle);
}

void drop_handle(Model& m, int fd) {
    std::lock_guard lock(m.handles_mutex);
    m.handles.erase(fd);
}

// Gives a copy, so the lock is free again before the caller makes any real call.
std::optional<Handle> handle_of(Model& m, int fd) {
    std::lock_guard lock(m.handles_mutex);
    auto found = m.handles.find(fd);
    if (found == m.handles.end()) return std::nullopt;
    return found->second;
}

std::atomic<Model*> g_model{nullptr};
// Kept per thread, so calls of other threads stay watched while this one passes.
thread_local bool t_passing = false;  // inside the database layer's open, or writing the survivors

// Null sends the call straight to the C library, either because no model is alive or because this
// thread is passing.
Model* watching() { return t_passing ? nullptr : g_model.load(); }

// With root /data, /data/x is under it, but /database/x and /data itself are not. An empty path is
// not either, which is how callers let names they cannot resolve pass on.
bool under(const Model& m, const std::string& path) {
    return path.size() > m.root.size() && path.compare(0, m.root.size(), m.root) == 0 && path[m.root.size()] == '/';
}

// Works on the text alone: dots and doubled slashes go, links stay, and a relative path stays
// relative.
std::string normal(const std::string& path) { return fs::path(path).lexically_normal().string(); }
std::string parent_of(const std::string& path) { return fs::path(path).parent_path().string(); }
std::string name_of(const std::string& path) { return fs::path(path).filename().string(); }

// O_RDONLY has no bit of its own, so an open counts as reading when none of these is set.
bool is_writing(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

// Uses the real open because callers hold the model's mutex; the open defined below would try to
// take it a second time. A file that cannot be opened reads as empty.
std::string read_real(const std::string& path) {
    static const auto open_real = real<OpenFn>("open");
    std::string content;
    const int fd = open_real(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return content;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<std::size_t>(n));
    real<CloseFn>("close")(fd);
    return content;
}

void write_real(const fs::path& path, const std::string& content) {
    const int fd = real<OpenFn>("open")(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // A write may take only part of what it is given, so the rest is offered again until all is
    // out or a write fails.
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = real<WriteFn>("write")(fd, content.data() + done, content.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    real<CloseFn>("close")(fd);
}

// A truncation can also grow the file, as ftruncate does: 100 bytes set to 300 gain 200 zeros. A
// write past the end fills the gap with zeros in the same way.
void apply(std::string& content, const Change& change, std::size_t keep_bytes) {
    if (change.truncate) {
        content.resize(static_cast<std::size_t>(change.offset), '\0');
        return;
    }
    const std::size_t end = static_cast<std::size_t>(change.offset) + keep_bytes;
    if (content.size() < end) content.resize(end, '\0');
    std::memcpy(content.data() + change.offset, change.bytes.data(), keep_bytes);
}

// The caller holds the lock. A folder first seen is taken as synced as it stands on the disk.
Folder& folder(Model& m, const std::string& path) {
    auto found = m.folders.find(path);
    if (found != m.folders.end()) return found->second;
    Folder f;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        Entry e;
        e.folder = it->is_directory(ec);
        if (!e.folder) {
            // The node starts unloaded: listing a folder reads no file content. Subfolders get an
            // entry only and are listed when first touched themselves.
            e.file = static_cast<int>(m.files.size());
            m.files.emplace_back();
        }
        f.synced[it->path().filename().string()] = e;
    }
    f.now = f.synced;
    return m.folders[path] = std::move(f);
}

// The file's node under `path`, made (and read from the disk) when the model has none yet.
int file_at(Model& m, const std::string& path) {
    Folder& f = folder(m, parent_of(path));
    auto found = f.now.find(name_of(path));
    int id = -1;
    if (found != f.now.end() && !found->second.folder) {
        id = found->second.file;
    } else {
        id = static_cast<int>(m.files.size());
        m.files.emplace_back();
        // A name added here is in now alone, so a cut loses it until the folder is synced.
        f.now[name_of(path)] = Entry{false, id};
    }
    // Taken only after the node is added, as growing the vector would leave an earlier reference
    // dangling.
    FileNode& node = m.files[static_cast<std::size_t>(id)];
    if (!node.loaded) {
        // What is read on first load counts as synced. A caller about to move or remove the file
        // must therefore load it beforehand, while the path still leads to it.
        node.synced = read_real(path);
        node.loaded = true;
    }
    return id;
}

bool power_is_gone(Model& m) {
    // Draws on the same count as the database's operations, so one cut point covers both. Call it
    // once per operation, as each call adds one.
    if (!m.disk->count_operation()) {
        errno = EIO;
        return true;
    }
    return false;
}

// The open of a path under the watched folder: `open_it` makes the real call.
template <typename OpenIt>
int watched_open(Model& m, const std::string& path, int flags, OpenIt open_it) {
    std::lock_guard lock(m.mutex);
    struct stat info {};
    // Asked before the open, which may itself make the file. lstat looks at the name, not at what
    // a link points to.
    const bool existed = ::lstat(path.c_str(), &info) == 0;
    const bool creates = (flags & O_CREAT) && !existed;
    // Opens for writing fail on a dead disk without being counted. Opens for reading still go
    // through.
    if (is_writing(flags) && m.disk->dead()) {
        errno = EIO;
        return -1;
    }
    // Only an open that changes the disk is an operation: O_WRONLY with O_CREAT on an existing
    // file is not counted, but with O_TRUNC it is.
    if ((creates || (existed && (flags & O_TRUNC))) && power_is_gone(m)) return -1;
    folder(m, parent_of(path));  // seen before the open changes it
    const int fd = open_it();
    if (fd < 0) return fd;
    struct stat opened {};
    // The descriptor is asked rather than the flags, since a folder can be opened without
    // O_DIRECTORY.
    if (::fstat(fd, &opened) == 0 && S_ISDIR(opened.st_mode)) {
        folder(m, path);
        keep_handle(m, fd, Handle{path, true, -1});
        return fd;
    }
    // A file opened only for reading gets no handle, so a sync on it goes to the real call.
    if (!is_writing(flags)) return fd;
    if (creates) {
        const int id = static_cast<int>(m.files.size());
        // Marked loaded with nothing synced, so file_at below finds this node and does not read
        // the real file. Its name goes into now only, so both name and content are still
        // uncertain.
        m.files.push_back(FileNode{true, {}, {}});
        folder(m, parent_of(path)).now[name_of(path)] = Entry{false, id};
    }
    const int id = file_at(m, path);
    if (existed && (flags & O_TRUNC)) m.files[static_cast<std::size_t>(id)].pending.push_back({true, 0, {}});
    keep_handle(m, fd, Handle{path, false, id});
    return fd;
}

// An absolute name ignores dirfd. With dirfd open on /data/sub, the name ../x gives /data/x. A
// relative name from the working folder stays relative and so is not watched; a descriptor the
// model does not hold as a folder gives an empty path.
std::string path_at(Model& m, int dirfd, const char* name) {
    if (name[0] == '/' || dirfd == AT_FDCWD) return normal(name);
    const auto found = handle_of(m, dirfd);
    return found && found->folder ? normal(found->path + "/" + name) : std::string();
}

int open_path(const char* name, int flags, mode_t mode) {
    static const auto open_real = real<OpenFn>("open");
    Model* m = watching();
    // Only absolute names are matched against the watched folder; a relative one goes to the real
    // open.
    const std::string path = m && name[0] == '/' ? normal(name) : std::string();
    if (!m || !under(*m, path)) return open_real(name, flags, mode);
    return watched_open(*m, path, flags, [&] { return open_real(name, flags, mode); });
}

int open_at(int dirfd, const char* name, int flags, mode_t mode) {
    static const auto openat_real = real<OpenAtFn>("openat");
    Model* m = watching();
    const std::string path = m ? path_at(*m, dirfd, name) : std::string();
    if (!m || !under(*m, path)) return openat_real(dirfd, name, flags, mode);
    // The real call gets the caller's own dirfd and name; the resolved path serves the model
    // alone.
    return watched_open(*m, path, flags, [&] { return openat_real(dirfd, name, flags, mode); });
}

// offset is used only when at_offset is set; otherwise it is worked out from the descriptor.
ssize_t watched_write(int fd, const void* buffer, size_t size, std::int64_t offset, bool at_offset) {
    static const auto write_real = real<WriteFn>("write");
    static const auto pwrite_real = real<PwriteFn>("pwrite64");
    Model* m = watching();
    if (m) {
        // Held from finding the position to recording the write, so no other watched write can
        // move the position in between or be recorded out of order.
        std::lock_guard lock(m->mutex);
        const auto found = handle_of(*m, fd);
        if (found && !found->folder) {
            // One call is one operation whatever its size, and the one that meets the cut writes
            // nothing.
            if (power_is_gone(*m)) return -1;
            if (!at_offset) {
                const int flags = ::fcntl(fd, F_GETFL);
                // Appending goes to the end wherever the position stands: on a 100-byte file with
                // the position at 0, the write is recorded at 100.
                offset = (flags & O_APPEND) ? ::lseek(fd, 0, SEEK_END) : ::lseek(fd, 0, SEEK_CUR);
            }
            const ssize_t n = at_offset ? pwrite_real(fd, buffer, size, offset) : write_real(fd, buffer, size);
            // A failed write leaves no record, and a short one is recorded with the n bytes it
            // wrote.
            if (n > 0) {
                m->files[static_cast<std::size_t>(found->file)].pending.push_back(
                    {false, offset, std::string(static_cast<const char*>(buffer), static_cast<std::size_t>(n))});
            }
            return n;
        }
    }
    return at_offset ? pwrite_real(fd, buffer, size, offset) : write_real(fd, buffer, size);
}

// name picks the real function for descriptors the model does not follow.
int watched_sync(int fd, const char* name) {
    Model* m = watching();
    if (m) {
        std::lock_guard lock(m->mutex);
        const auto found = handle_of(*m, fd);
        if (found) {
            if (power_is_gone(*m)) return -1;
            // The record keeps what is durable: the real disk is not asked to flush, so the cuts
            // run at the speed of the file cache.
            if (found->folder) {
                Folder& f = folder(*m, found->path);
                // Makes this folder's names certain, and nothing more: file contents and the names
                // inside subfolders wait for their own syncs.
                f.synced = f.now;
            } else {
                FileNode& node = m->files[static_cast<std::size_t>(found->file)];
                // In order and in full, so nothing written before the sync can be dropped or torn
                // afterwards.
                for (const auto& change : node.pending) apply(node.synced, change, change.bytes.size());
                node.pending.clear();
            }
            return 0;
        }
    }
    return real<SyncFn>(name)(fd);
}

// A rename, removal or new folder: `change` makes the real call and answers its result.
template <typename RealCall>
int watched_entry(Model& m, RealCall real_call) {
    // Held over both the real call and the change to the model, so other watched calls do not see
    // one without the other.
    std::lock_guard lock(m.mutex);
    if (power_is_gone(m)) return -1;
    return real_call();
}

int watched_remove(Model& m, const std::string& path, const std::function<int()>& real_call) {
    return watched_entry(m, [&] {
        Folder& f = folder(m, parent_of(path));
        auto found = f.now.find(name_of(path));
        // Has to come before the real call, after which the path no longer leads to the content.
        if (found != f.now.end() && !found->second.folder) file_at(m, path);  // its content, should this be lost
        const int rc = real_call();
        // The name leaves now but stays in synced, so a cut before the folder's sync brings it
        // back. A removed folder keeps its record in Model::folders for the same reason.
        if (rc == 0) f.now.erase(name_of(path));
        return rc;
    });
}

}  // namespace

// Descriptors opened between the two calls get no handle, so later writes through them pass on as
// well. The flag does not nest: the first end switches watching back on for this thread.
void database_open_begins() { t_passing = true; }
void database_open_ends() { t_passing = false; }

PowerCutFiles::PowerCutFiles(PowerCutDisk& disk, const fs::path& watched) {
    auto* m = new Model;
    m->disk = &disk;
    m->root = normal(fs::absolute(watched).string());
    // under() expects the slash right after the root, so /tmp/x/ has to become /tmp/x.
    if (!m->root.empty() && m->root.back() == '/') m->root.pop_back();
    // Published last, when the model is complete, since calls from any thread may use it from here
    // on. The disk it points to must outlive it.
    g_model = m;
}

PowerCutFiles::~PowerCutFiles() {
    // Cleared first, so that new calls go to the real functions instead of the model about to be
    // deleted.
    Model* m = g_model.exchange(nullptr);
    m->mutex.lock();  // waits for a call still inside the model
    m->mutex.unlock();
    delete m;
}

void PowerCutFiles::survivors(const fs::path& to, const fs::path& database_folder, std::mt19937_64& rng) const {
    Model& m = *g_model.load();
    // The copying below opens files under the watched folder; unless this thread passes, those
    // opens would wait on the mutex taken on the next line.
    t_passing = true;
    std::lock_guard lock(m.mutex);
    const std::string database = normal(fs::absolute(database_folder).string());
    // Walks down from the root by synced names alone. A folder whose name was not synced into its
    // parent is not reached and so is lost with all in it.
    std::function<void(const std::string&, const fs::path&)> emit = [&](const std::string& path, const fs::path& out) {
        std::error_code ec;
        fs::create_directories(out, ec);
        auto found = m.folders.find(path);
        // A folder the model has not listed was not changed through it, so the real one is copied
        // as it stands.
        if (found == m.folders.end()) {
            fs::copy(path, out, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
            return;
        }
        for (const auto& [name, entry] : found->second.synced) {
            // The prefix also covers names that continue it, such as tdm.db-wal, but only directly
            // in the database folder.
            if (path == database && name.rfind("tdm.db", 0) == 0) continue;  // the VFS writes the database
            const std::string child = path + "/" + name;
            if (entry.folder) {
                emit(child, out / name);
                continue;
            }
            const FileNode& node = m.files[static_cast<std::size_t>(entry.file)];
            // The model has no changes for an unloaded node, so the real file serves as its
            // content.
            if (!node.loaded) {
                fs::copy_file(child, out / name, fs::copy_options::overwrite_existing, ec);
                continue;
            }
            std::string content = node.synced;
            for (const auto& change : node.pending) {
                // Each change has its own draw, so a later one may be kept although an earlier one
                // is gone.
                switch (rng() % 3) {
                    case 0:
                        break;  // dropped
                    case 1:
                        apply(content, change, change.bytes.size());
                        break;
                    default: {
                        if (change.truncate) break;
                        // The first sector boundary past the start. For 1200 bytes at offset 1000,
                        // first is 1024 and end is 2200, giving 3 places to cut (1024, 1536, 2048)
                        // and keeping 24, 536 or 1048 bytes.
                        const std::int64_t first = (change.offset / 512 + 1) * 512;
                        const std::int64_t end = change.offset + static_cast<std::int64_t>(change.bytes.size());
                        // No boundary inside the write, so it is dropped whole: 300 bytes at
                        // offset 600 end at 900, before 1024.
                        if (first >= end) break;
                        const std::int64_t sectors = (end - first + 511) / 512;
                        const std::int64_t cut = first + static_cast<std::int64_t>(rng() % sectors) * 512;
                        apply(content, change, static_cast<std::size_t>(cut - change.offset));
                    }
                }
            }
            write_real(out / name, content);
        }
    };
    emit(m.root, to);
    t_passing = false;
}

}  // namespace tdm::testing

// The system calls, as the test executable defines them in place of the C library's.
using namespace tdm::testing;

extern "C" {

// Defined in the executable, this is found before the C library's own, so calls from shared
// libraries land here too.
int open(const char* name, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return open_path(name, flags, mode);
}

// Code built for large files calls this name instead of open; both need defining, or such calls
// would go unwatched.
int open64(const char* name, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return open_path(name, flags, mode);
}

int openat(int dirfd, const char* name, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return open_at(dirfd, name, flags, mode);
}

// The large-file name of openat, with the same path through the model.
int openat64(int dirfd, const char* name, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return open_at(dirfd, name, flags, mode);
}

int close(int fd) {
    // Dropped before the real close, as the number may be given out again at once. Takes only the
    // handles' lock, and is not counted, so closing still works after the cut.
    if (Model* m = watching()) drop_handle(*m, fd);
    return real<CloseFn>("close")(fd);
}

// The 0 is a placeholder: without at_offset the position comes from the descriptor.
ssize_t write(int fd, const void* buffer, size_t size) { return watched_write(fd, buffer, size, 0, false); }
ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    return watched_write(fd, buffer, size, offset, true);
}
ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset) {
    return watched_write(fd, buffer, size, offset, true);
}

int ftruncate(int fd, off_t size) {
    static const auto truncate_real = real<TruncateFn>("ftruncate64");
    Model* m = watching();
    if (m) {
        std::lock_guard lock(m->mutex);
        const auto found = handle_of(*m, fd);
        if (found && !found->folder) {
            if (power_is_gone(*m)) return -1;
            const int rc = truncate_real(fd, size);
            // Recorded as pending only once the real call has succeeded; the new size travels in
            // the offset field.
            if (rc == 0) m->files[static_cast<std::size_t>(found->file)].pending.push_back({true, size, {}});
            return rc;
        }
    }
    return truncate_real(fd, size);
}
int ftruncate64(int fd, off_t size) { return ftruncate(fd, size); }

// The two syncs do the same to the model; the name matters only when the call is passed on.
int fsync(int fd) { return watched_sync(fd, "fsync"); }
int fdatasync(int fd) { return watched_sync(fd, "fdatasync"); }

int rename(const char* from, const char* to) {
    static const auto rename_real = real<RenameFn>("rename");
    Model* m = watching();
    const std::string a = m && from[0] == '/' ? normal(from) : std::string();
    const std::string b = m && to[0] == '/' ? normal(to) : std::string();
    if (!m || (!under(*m, a) && !under(*m, b))) return rename_real(from, to);
    return watched_entry(*m, [&] {
        // Both folders are listed before the real rename, or its outcome would be taken as their
        // synced state.
        Folder& source = folder(*m, parent_of(a));
        Folder& target = folder(*m, parent_of(b));
        auto found = source.now.find(name_of(a));
        Entry moved{false, -1};
        if (found != source.now.end()) {
            // The content is loaded while the old name still leads to it.
            if (!found->second.folder) file_at(*m, a);
            moved = found->second;
        }
        const int rc = rename_real(from, to);
        // A failed rename leaves the names in the model as they were.
        if (rc != 0) return rc;
        if (moved.file < 0 && !moved.folder) moved.file = file_at(*m, b);
        // The old name goes before the new one is set, so renaming a file to its own name keeps
        // it. Only now changes; a cut goes by each folder's own last sync.
        source.now.erase(name_of(a));
        target.now[name_of(b)] = moved;
        return rc;
    });
}

int unlink(const char* name) {
    static const auto unlink_real = real<PathFn>("unlink");
    Model* m = watching();
    const std::string path = m && name[0] == '/' ? normal(name) : std::string();
    if (!m || !under(*m, path)) return unlink_real(name);
    return watched_remove(*m, path, [&] { return unlink_real(name); });
}

// The C library's remove takes files and empty folders alike; watched_remove loads content only
// for a file.
int remove(const char* name) {
    static const auto remove_real = real<PathFn>("remove");
    Model* m = watching();
    const std::string path = m && name[0] == '/' ? normal(name) : std::string();
    if (!m || !under(*m, path)) return remove_real(name);
    return watched_remove(*m, path, [&] { return remove_real(name); });
}

int rmdir(const char* name) {
    static const auto rmdir_real = real<PathFn>("rmdir");
    Model* m = watching();
    const std::string path = m && name[0] == '/' ? normal(name) : std::string();
    if (!m || !under(*m, path)) return rmdir_real(name);
    return watched_remove(*m, path, [&] { return rmdir_real(name); });
}

// The flags go through untouched, so with AT_REMOVEDIR this removes a folder by the same route.
int unlinkat(int dirfd, const char* name, int flags) {
    static const auto unlinkat_real = real<UnlinkAtFn>("unlinkat");
    Model* m = watching();
    const std::string path = m ? path_at(*m, dirfd, name) : std::string();
    if (!m || !under(*m, path)) return unlinkat_real(dirfd, name, flags);
    return watched_remove(*m, path, [&] { return unlinkat_real(dirfd, name, flags); });
}

int mkdir(const char* name, mode_t mode) {
    static const auto mkdir_real = real<MkdirFn>("mkdir");
    Model* m = watching();
    const std::string path = m && name[0] == '/' ? normal(name) : std::string();
    if (!m || !under(*m, path)) return mkdir_real(name, mode);
    return watched_entry(*m, [&] {
        // Listed before the real call, so that the new folder does not appear among the synced
        // names.
        Folder& parent = folder(*m, parent_of(path));
        const int rc = mkdir_real(name, mode);
        if (rc != 0) return rc;
        parent.now[name_of(path)] = Entry{true, -1};
        // Starts with no names, synced or current, so what is made inside is uncertain from the
        // start. It also replaces any record left by a removed folder of the same path.
        m->folders[path] = Folder{};
        return rc;
    });
}

FILE* fopen(const char* name, const char* mode) {
    static const auto fopen_real = real<FopenFn>("fopen");
    Model* m = watching();
    const std::string path = m && name[0] == '/' ? normal(name) : std::string();
    // Any of these letters means the stream can write, r+ included; a plain read passes on.
    const bool writing = std::strpbrk(mode, "wa+") != nullptr;
    if (!m || !writing || !under(*m, path)) return fopen_real(name, mode);
    // These flags only tell the model what kind of open this is; the real call gets the mode
    // string.
    const int flags = O_WRONLY | O_CREAT | (std::strchr(mode, 'w') ? O_TRUNC : 0) | (std::strchr(mode, 'a') ? O_APPEND : 0);
    FILE* opened = nullptr;
    const int fd = watched_open(*m, path, flags, [&] {
        opened = fopen_real(name, mode);
        // A failed fopen becomes -1, which watched_open takes as a failed open. The stream itself
        // comes back through opened, as watched_open returns only a descriptor.
        return opened ? ::fileno(opened) : -1;
    });
    return fd < 0 ? nullptr : opened;
}
FILE* fopen64(const char* name, const char* mode) { return fopen(name, mode); }

int fclose(FILE* file) {
    // The number has to be asked for first, since the stream is gone after fclose.
    if (Model* m = watching()) drop_handle(*m, ::fileno(file));
    return real<FcloseFn>("fclose")(file);
}

}  // extern "C"
