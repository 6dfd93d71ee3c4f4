/*
 * Packs a key's start into integers that compare in byte order.
 */
#include "db/search/products_key_order.h"

namespace tdm::repo {

KeyRecord key_record(std::string_view key, std::uint32_t slot) {
    KeyRecord record;
    for (std::size_t i = 0; i < 32; ++i) {
        // Uncast, a signed char above 0x7F would sign-extend over earlier bytes.
        std::uint64_t byte = i < key.size() ? static_cast<unsigned char>(key[i]) : 0u;
        record.head[i / 8] = (record.head[i / 8] << 8) | byte;
    }
    // Tells "a" from "a\0", whose zero-padded heads are equal.
    record.size = static_cast<std::uint32_t>(key.size());
    record.slot = slot;
    return record;
}

}  // namespace tdm::repo
