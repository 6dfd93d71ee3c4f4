// Ordering product slots by their lower-cased keys: sorted slices merged, and changes put in place,
// must give exactly the byte order a plain sort gives, also for keys that share more than the 32
// bytes kept beside each slot, keys that are prefixes of others, and equal keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "db/search/products_key_order.h"

namespace tdm::testing {
namespace {

using repo::KeyRecord;

// Keys built from a few parts, so that many share long beginnings or are equal.
std::vector<std::string> some_keys(std::size_t count, unsigned seed) {
    const char* parts[] = {"shell helix hx7 5w-40 engine oil ",
                           "shell helix hx7 5w-40 engine oil",
                           "a",
                           "ab",
                           "",
                           "\xc3\xb6lfilter",
                           "spark plug ",
                           "z",
                           "\x7f",
                           "3l",
                           "4l"};
    std::mt19937 rng(seed);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) {
        std::string key;
        for (unsigned n = rng() % 4; n > 0; --n) key += parts[rng() % std::size(parts)];
        keys.push_back(key);
    }
    return keys;
}

std::vector<std::string> keys_in(const std::vector<std::uint32_t>& slots, const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (std::uint32_t slot : slots) out.push_back(keys[slot]);
    return out;
}

TEST(ProductKeyOrder, sorted_slices_merge_into_the_byte_order) {
    auto keys = some_keys(3000, 1);
    auto key = [&keys](std::uint32_t slot) { return std::string_view(keys[slot]); };
    // Slices of unequal sizes, one of a single slot.
    std::vector<std::vector<KeyRecord>> runs;
    for (auto [from, to] : {std::pair{0u, 1000u}, {1000u, 1700u}, {1700u, 2999u}, {2999u, 3000u}}) {
        std::vector<std::uint32_t> slice;
        for (std::uint32_t slot = from; slot < to; ++slot) slice.push_back(slot);
        runs.push_back(repo::sorted_key_records(slice, key));
    }
    auto expected = keys;
    std::sort(expected.begin(), expected.end());
    std::vector<KeyRecord> merged;
    for (unsigned parts : {1u, 3u, 8u}) {
        merged = repo::merged_key_records(runs, key, parts);
        std::vector<std::uint32_t> order;
        for (const KeyRecord& record : merged) order.push_back(record.slot);
        EXPECT_EQ(keys_in(order, keys), expected) << parts << " parts";
    }
    // Equal keys, and only they, compare as neither before the other.
    for (std::size_t i = 1; i < merged.size(); ++i) {
        bool before = repo::key_before(merged[i - 1], merged[i], key);
        EXPECT_EQ(before, keys[merged[i - 1].slot] != keys[merged[i].slot]) << i;
        EXPECT_FALSE(repo::key_before(merged[i], merged[i - 1], key)) << i;
    }
}

TEST(ProductKeyOrder, changed_slots_are_taken_out_and_put_back_in_place) {
    auto keys = some_keys(500, 2);
    auto key = [&keys](std::uint32_t slot) { return std::string_view(keys[slot]); };
    std::vector<std::uint32_t> slots;
    for (std::uint32_t slot = 0; slot < 400; ++slot) slots.push_back(slot);
    std::vector<std::uint32_t> order;
    for (const KeyRecord& record : repo::sorted_key_records(slots, key)) order.push_back(record.slot);

    // Renamed (3, 77, 150), gone (9, 200), new (400..409), and one new slot that stays out (450).
    auto renamed = some_keys(3, 3);
    keys[3] = renamed[0];
    keys[77] = renamed[1];
    keys[150] = renamed[2];
    std::vector<std::uint32_t> changed = {3, 9, 77, 150, 200, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 450};
    auto listed = [](std::uint32_t slot) { return slot != 9 && slot != 200 && slot != 450; };
    repo::reorder_by_key(order, changed, key, listed);

    std::vector<std::string> expected;
    for (std::uint32_t slot = 0; slot < 410; ++slot) {
        if (listed(slot)) expected.push_back(keys[slot]);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys_in(order, keys), expected);
}

}  // namespace
}  // namespace tdm::testing
