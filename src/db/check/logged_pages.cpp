/*
 * Walks the log once from front to back and maps each page number to the offset of its newest
 * committed bytes. The header's checksum carries on into the frames, so the first frame that does
 * not fit ends the walk. Pages wait in a second map until a commit frame moves them into the
 * answer. A short or unrecognised header gives an empty answer, while a failed read or a different
 * page size is an error.
 */
#include "db/check/logged_pages.h"

#include <array>
#include <vector>

#include "db/check/file_words.h"

namespace tdm::db {

namespace {

constexpr std::int64_t kHeaderBytes = 32;
constexpr std::int64_t kFrameHeaderBytes = 24;
constexpr std::uint32_t kMagic = 0x377f0682;  // the low bit says the checksums read big-endian words
constexpr std::uint32_t kVersion = 3007000;

// The log's running checksum, carried from its header through every frame.
struct Checksum {
    bool big_endian_words = false;
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;

    void add(const unsigned char* bytes, std::size_t count) {
        for (std::size_t i = 0; i + 8 <= count; i += 8) {
            const auto word = [&](std::size_t at) {
                return big_endian_words ? big_endian_word(bytes + at) : little_endian_word(bytes + at);
            };
            // The order matters: s1 takes in the s0 just updated, and both wrap at 32 bits. From
            // zero, the words 1 and 2 give s0 = 1 and s1 = 3; 3 and 4 then give 7 and 14.
            s0 += word(i) + s1;
            s1 += word(i + 4) + s0;
        }
    }
    // The stored sums are big-endian whichever way the summed words are read.
    bool matches(const unsigned char* stored) const {
        return s0 == big_endian_word(stored) && s1 == big_endian_word(stored + 4);
    }
};

}  // namespace

Result<LoggedPages> logged_pages(sqlite3_file* log, std::int64_t page_size) {
    const auto cannot_read = [] { return AppError::io("cannot read the database's write-ahead log"); };
    sqlite3_int64 size = 0;
    if (log->pMethods->xFileSize(log, &size) != SQLITE_OK) return cannot_read();
    LoggedPages found;
    std::array<unsigned char, kHeaderBytes> header{};
    if (size < kHeaderBytes) return found;
    if (log->pMethods->xRead(log, header.data(), kHeaderBytes, 0) != SQLITE_OK) return cannot_read();
    Checksum checksum{.big_endian_words = (big_endian_word(&header[0]) & 1) != 0};
    checksum.add(header.data(), kHeaderBytes - 8);
    if ((big_endian_word(&header[0]) & ~1u) != kMagic || big_endian_word(&header[4]) != kVersion ||
        !checksum.matches(&header[24])) {
        return found;
    }
    if (big_endian_word(&header[8]) != page_size) return AppError::io("the write-ahead log has another page size");
    std::vector<unsigned char> frame(static_cast<std::size_t>(kFrameHeaderBytes + page_size));
    std::unordered_map<std::uint32_t, std::int64_t> uncommitted;
    for (std::int64_t at = kHeaderBytes; at + static_cast<std::int64_t>(frame.size()) <= size;
         at += static_cast<std::int64_t>(frame.size())) {
        if (log->pMethods->xRead(log, frame.data(), static_cast<int>(frame.size()), at) != SQLITE_OK) {
            return cannot_read();
        }
        const std::uint32_t page = big_endian_word(&frame[0]);
        // Salts unlike the header's mark frames left from before the log was restarted.
        if (page == 0 || big_endian_word(&frame[8]) != big_endian_word(&header[16]) ||
            big_endian_word(&frame[12]) != big_endian_word(&header[20])) {
            break;
        }
        // The salts and the stored sum, bytes 8 to 23, stay out of the sum.
        checksum.add(frame.data(), 8);
        checksum.add(frame.data() + kFrameHeaderBytes, static_cast<std::size_t>(page_size));
        if (!checksum.matches(&frame[16])) break;
        // A later frame of the same page replaces the earlier one. The first frame's page begins
        // at 32 + 24 = 56.
        uncommitted[page] = at + kFrameHeaderBytes;
        // Only a commit frame has a nonzero size here; pages still waiting when the walk ends are
        // dropped.
        if (const std::uint32_t pages_after_commit = big_endian_word(&frame[4]); pages_after_commit != 0) {
            for (const auto& [number, offset] : uncommitted) found.offset_of[number] = offset;
            uncommitted.clear();
            found.page_count = pages_after_commit;
        }
    }
    return found;
}

}  // namespace tdm::db
