// The branch stock-transfer file reader on raw file bytes.
#include <string_view>

#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_entries.h"
#include "services/stock/branch_transfer_file.h"

namespace tdm::fuzz {

void transfer_file(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto file = stock::parse_transfer_file(bytes);
    if (!file) {
        require_refusal(file.error(), "parse_transfer_file");
        return;
    }
    // A file that reads carries a checksum that holds, and prints to bytes that read again.
    require(file->checksum == stock::transfer_checksum(*file), "an accepted file's checksum holds");
    auto again = stock::parse_transfer_file(stock::printed_text(*file));
    require(static_cast<bool>(again), "a printed file reads again");
    require(stock::canonical_text(*again) == stock::canonical_text(*file), "printing keeps the values");
}

}  // namespace tdm::fuzz
