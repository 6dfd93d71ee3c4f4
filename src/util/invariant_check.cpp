/*
 * Prints the broken condition to stderr, flushed because abort need not flush streams, then ends
 * the process.
 */
#include "util/invariant_check.h"

#ifdef TDM_CHECKED

#include <cstdio>
#include <cstdlib>

namespace tdm::util {

void invariant_broken(const char* file, int line, const char* condition, const char* why) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", file, line, why, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace tdm::util

#endif
