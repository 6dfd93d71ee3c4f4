// TDM_ASSERT: an invariant that a header states, checked where the check is cheap. On in the
// checked builds the tests run (TDM_CHECKED, set by the CMake option of that name and by the
// sanitizer build); compiled out of the shipped program and the benchmarks, where the condition is
// not even evaluated. A broken invariant is a fault in the program, so the check prints where and
// why and aborts instead of answering an error a caller might swallow.
#pragma once

#ifdef TDM_CHECKED

namespace tdm::util {
[[noreturn]] void invariant_broken(const char* file, int line, const char* condition, const char* why);
}  // namespace tdm::util

#define TDM_ASSERT(condition, why) \
    ((condition) ? static_cast<void>(0) : ::tdm::util::invariant_broken(__FILE__, __LINE__, #condition, why))

#else

#define TDM_ASSERT(condition, why) static_cast<void>(0)

#endif
