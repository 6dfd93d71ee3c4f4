#include "util/ulid.h"

#include <openssl/rand.h>

#include <cstdlib>

#include "services/time.h"

namespace tdm {

void secure_random(unsigned char* out, std::size_t size) {
    if (RAND_bytes(out, static_cast<int>(size)) != 1) std::abort();
}

std::string new_ulid(std::int64_t unix_ms) {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    unsigned char bytes[16];
    auto ms = static_cast<std::uint64_t>(unix_ms);
    for (int i = 5; i >= 0; --i) {
        bytes[i] = static_cast<unsigned char>(ms & 0xFF);
        ms >>= 8;
    }
    secure_random(bytes + 6, 10);
    // 128 bits as 26 symbols of 5 bits, the first symbol holding the top 3 bits.
    std::string out(26, '0');
    unsigned __int128 value = 0;
    for (unsigned char b : bytes) value = (value << 8) | b;
    for (int i = 25; i >= 0; --i) {
        out[static_cast<size_t>(i)] = kAlphabet[static_cast<unsigned>(value & 0x1F)];
        value >>= 5;
    }
    return out;
}

std::string new_ulid_at(std::string_view instant_text) {
    return new_ulid(parse_instant(instant_text).value_or(0));
}

}  // namespace tdm
