// Background work that must yield to the counter: a lower CPU and disk priority for the calling
// thread, and the number of cores this process may run on.
#pragma once

namespace tdm::util {

// Lowers the calling thread (and the threads it starts after) to a low CPU and disk priority, so
// that its work yields to the counter's. A refusal is logged; the work then runs as it is.
void lower_this_thread_priority();

// The cores the process may run on (its CPU affinity), at least 1. A process held to two cores of
// a larger machine is given work for two, as on a two-core computer.
unsigned usable_cores();

}  // namespace tdm::util
