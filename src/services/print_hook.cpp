/*
 * Keeps one print function for the process behind a mutex: the first non-empty one installed
 * stays, and get returns a copy.
 */
#include "services/print_hook.h"

#include <mutex>

namespace tdm::print_hook {

namespace {
std::mutex g_mutex;
PrintFunction g_function;
}  // namespace

void install(PrintFunction function) {
    std::lock_guard lock(g_mutex);
    if (!g_function) g_function = std::move(function);
}

PrintFunction get() {
    std::lock_guard lock(g_mutex);
    return g_function;
}

}  // namespace tdm::print_hook
