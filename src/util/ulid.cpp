#include "util/ulid.h"

#include <openssl/rand.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tdm {
namespace {

constexpr std::size_t kRandomBytesPerUlid = 10;
constexpr std::size_t kUlidsPerDraw = 64;

// Secure random bytes drawn ahead for ULIDs. A byte is handed out once: `next` only moves
// forward until the block is drawn anew, and a forked child drops what its parent had left.
struct UlidRandomPool {
    std::mutex mutex;
    unsigned char bytes[kRandomBytesPerUlid * kUlidsPerDraw];
    std::size_t next = sizeof bytes;  // nothing drawn yet

    UlidRandomPool() {
        pthread_atfork([] { pool().mutex.lock(); }, [] { pool().mutex.unlock(); },
                       [] {
                           pool().next = sizeof pool().bytes;
                           pool().mutex.unlock();
                       });
    }
    static UlidRandomPool& pool() {
        static UlidRandomPool instance;
        return instance;
    }

    void take(unsigned char* out) {
        std::lock_guard lock(mutex);
        if (next == sizeof bytes) {
            secure_random(bytes, sizeof bytes);
            next = 0;
        }
        std::memcpy(out, bytes + next, kRandomBytesPerUlid);
        next += kRandomBytesPerUlid;
    }
};

}  // namespace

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
    UlidRandomPool::pool().take(bytes + 6);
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

}  // namespace tdm
