// The 32-bit words of SQLite's file formats: the database's page headers and the write-ahead log's
// headers are big-endian; the log's checksums may read its words either way.
#pragma once

#include <cstdint>

namespace tdm::db {

inline std::uint32_t big_endian_word(const unsigned char* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

inline std::uint32_t little_endian_word(const unsigned char* at) {
    return (std::uint32_t{at[3]} << 24) | (std::uint32_t{at[2]} << 16) | (std::uint32_t{at[1]} << 8) | at[0];
}

}  // namespace tdm::db
