// ULIDs: 26 characters of Crockford base32, 48 bits of milliseconds then 80 random bits from
// the operating system's secure random source. Used for every row's uuid and the identity keys.
//
// The random bits are drawn from the secure source a block at a time (one draw serves many
// ULIDs, as a sale writes some twenty rows); no drawn byte serves two ULIDs, in this process or
// in a child forked from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tdm {

std::string new_ulid(std::int64_t unix_ms);

// Fills `out` with `size` bytes from the secure random source; aborts if the source fails,
// since no key or salt may ever be made from anything weaker. Never buffered.
void secure_random(unsigned char* out, std::size_t size);

}  // namespace tdm
