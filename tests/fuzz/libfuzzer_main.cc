// libFuzzer's entry around one target's function (TDM_FUZZ_ENTRY, set per target by
// cmake/fuzz.cmake). Kept out of the ordinary test build: every target defines the same symbol.
#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdm::fuzz::TDM_FUZZ_ENTRY(data, size);
    return 0;
}
