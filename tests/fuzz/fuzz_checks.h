// What every fuzz target asserts about a reader's answer. A failed check aborts, so that libFuzzer
// keeps the input and the replay test dies loudly on it.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "core/error.h"

namespace tdm::fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void require(bool holds, const char* what) {
    if (!holds) fail(what);
}

// Bad bytes from outside deserve a validation refusal; an internal kind means the reader lost its
// footing (or a database fault, where the reader opens a database).
inline void require_refusal(const AppError& error, const char* what) {
    if (error.is_internal()) {
        std::fprintf(stderr, "%s answered an internal error: %s\n", what, error.display().c_str());
        std::abort();
    }
}

}  // namespace tdm::fuzz
