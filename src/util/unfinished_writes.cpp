/*
 * Each UnfinishedWrite appends its path to the record file and raises a shared count; its
 * destructor lowers the count and empties the file at zero. One mutex spans both steps, so no
 * append can fall between the last decrement and the truncation.
 */
#include "util/unfinished_writes.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>

namespace tdm::files {

namespace fs = std::filesystem;

namespace {

struct Record {
    std::mutex mutex;
    fs::path file;    // guarded by mutex
    int writing = 0;  // unfinished writes on record; guarded by mutex
};

Record& record() {
    static Record shared;
    return shared;
}

// One write of the whole line with O_APPEND: writers of other threads never interleave within it.
bool append_line(const fs::path& file, const std::string& line) {
    // O_NOFOLLOW makes the open fail when the record's own name is a symbolic link.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    return ::close(fd) == 0 && written;
}

}  // namespace

void keep_unfinished_writes_in(const fs::path& file) {
    std::lock_guard lock(record().mutex);
    record().file = file;
}

std::vector<fs::path> recorded_unfinished_writes(const fs::path& file) {
    std::vector<fs::path> paths;
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    // "a\n\nb\nc" gives a and b: the empty line is skipped, and c has no line break.
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        if (end > start) paths.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

// Takes no lock, because the destructor calls it with the non-recursive mutex held.
void clear_unfinished_writes(const fs::path& file) { ::truncate(file.c_str(), 0); }

UnfinishedWrite::UnfinishedWrite(const fs::path& temporary) {
    const std::string& path = temporary.native();
    // A line break inside a path would read back as two paths.
    if (path.find('\n') != std::string::npos || path.find('\0') != std::string::npos) return;
    std::lock_guard lock(record().mutex);
    if (record().file.empty() || !append_line(record().file, path + "\n")) return;
    // Set only after a successful append, so the destructor lowers the count only for writes that
    // raised it.
    record_ = record().file;
    ++record().writing;
}

UnfinishedWrite::UnfinishedWrite(UnfinishedWrite&& other) noexcept : record_(std::move(other.record_)) {
    // A moved-from path has an unspecified value; left non-empty, it would make one write count
    // down twice.
    other.record_.clear();
}

UnfinishedWrite::~UnfinishedWrite() {
    if (record_.empty()) return;
    std::lock_guard lock(record().mutex);
    // With two writes open, the first to end leaves both lines in place.
    if (--record().writing == 0) clear_unfinished_writes(record_);
}

}  // namespace tdm::files
