// Emptying a kept structure so that its memory goes back to the allocator. `clear()` and `= {}`
// leave a vector's, string's or hash table's room taken (`= {}` picks the assignment from an
// empty initializer list), so the idle release would free nothing but the elements' own blocks.
#pragma once

namespace tdm::util {

// `held` empty, with all the room it had taken freed.
template <typename Container>
void free_capacity(Container& held) {
    Container().swap(held);
}

}  // namespace tdm::util
