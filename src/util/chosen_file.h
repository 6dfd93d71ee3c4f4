// Reading a file the user chose (an import, a branch transfer) whole into memory. Only a regular
// file is read, after following links: a FIFO would wait for ever for a writer and a device (a link
// to /dev/urandom) never ends, so both are refused without a single read, and a file is never read
// past its cap, not even one that grows while it is read. The shop's own database and its companions
// are refused unopened while its connection is open: closing the descriptor would drop the
// connection's lock (util/live_shop_file.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tdm::files {

enum class ChosenFileRefusal {
    none,
    unusable,   // missing, unreadable, not a regular file, or one of the live shop's own files
    too_large,  // `limit` bytes or more
    read_failed,
};

struct ChosenFile {
    std::string bytes;
    ChosenFileRefusal refusal = ChosenFileRefusal::none;
};

// The bytes of the regular file at `path`, which must hold fewer than `limit` bytes.
ChosenFile read_chosen_file(const std::filesystem::path& path, std::uintmax_t limit);

}  // namespace tdm::files
