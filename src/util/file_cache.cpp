#include "util/file_cache.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <vector>

namespace tdm::files {

namespace {

constexpr std::size_t kChunk = 1 << 20;
// A virtual disk answers a few reads in flight far more steadily than one: on the test machine one
// pass over a 1 GB file took 0.17-1.2 s, four passes over its quarters 0.16-0.17 s.
constexpr std::size_t kPasses = 4;

// Which pages of the file are in the cache, one byte each; nothing when that cannot be asked.
// Mapping the file without touching it brings no page in.
std::vector<unsigned char> cached_pages(int fd, std::size_t size, std::size_t page) {
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return {};
    std::vector<unsigned char> cached((size + page - 1) / page);
    if (::mincore(map, size, cached.data()) != 0) cached.clear();
    ::munmap(map, size);
    return cached;
}

// Reads [from, to) of the file in large reads, skipping the chunks already cached.
void read_range(int fd, std::size_t from, std::size_t to, const std::vector<unsigned char>& cached, std::size_t page) {
    auto all_cached = [&](std::size_t begin, std::size_t end) {
        if (cached.empty()) return false;
        return std::all_of(cached.begin() + static_cast<std::ptrdiff_t>(begin / page),
                           cached.begin() + static_cast<std::ptrdiff_t>((end + page - 1) / page),
                           [](unsigned char c) { return (c & 1) != 0; });
    };
    std::vector<char> chunk(kChunk);
    for (std::size_t at = from; at < to; at += kChunk) {
        const std::size_t end = std::min(to, at + kChunk);
        if (all_cached(at, end)) continue;
        if (::pread(fd, chunk.data(), end - at, static_cast<off_t>(at)) <= 0) return;
    }
}

}  // namespace

void read_into_file_cache(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 0) return;
    const auto size = static_cast<std::size_t>(st.st_size);
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::vector<unsigned char> cached = cached_pages(fd, size, page);
    // Each pass takes a whole number of chunks, so no chunk is read twice.
    const std::size_t chunks = (size + kChunk - 1) / kChunk;
    const std::size_t per_pass = (chunks + kPasses - 1) / kPasses * kChunk;
    std::vector<std::future<void>> passes;
    for (std::size_t from = 0; from < size; from += per_pass) {
        const std::size_t to = std::min(size, from + per_pass);
        passes.push_back(std::async(std::launch::async | std::launch::deferred,
                                    [&, from, to] { read_range(fd, from, to, cached, page); }));
    }
    for (auto& pass : passes) pass.get();
}

}  // namespace tdm::files
