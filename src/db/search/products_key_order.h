// Product slots (ids) ordered by a text key, the lower-cased name or code: bytes compared as
// unsigned numbers and a text before its own extensions, which is how SQLite's NOCASE collation
// orders the texts once their ASCII letters are lowered.
//
// The whole order is made when the line index is read: each slice of the table is sorted by the
// thread that read it, and the sorted slices are merged, by several threads at once. A key's first 32 bytes are copied
// beside its slot, so that nearly every comparison reads no text. Later changes (a product added or renamed) are put in
// place by binary search, without sorting again.
//
// `key` is a callable from a slot to its key (std::string_view); it must stay valid while these
// run.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

namespace tdm::repo {

// A key's first 32 bytes as four big-endian numbers (zero beyond its end), its size and its slot.
struct KeyRecord {
    std::array<std::uint64_t, 4> head{};
    std::uint32_t size = 0;
    std::uint32_t slot = 0;
};

KeyRecord key_record(std::string_view key, std::uint32_t slot);

// Whether a's key orders before b's.
template <typename KeyOf>
bool key_before(const KeyRecord& a, const KeyRecord& b, const KeyOf& key) {
    for (std::size_t i = 0; i < a.head.size(); ++i) {
        if (a.head[i] != b.head[i]) return a.head[i] < b.head[i];
    }
    // Equal first 32 bytes: a key that ends within them is a prefix of the other (or equal to it).
    if (a.size <= 32 || b.size <= 32) return a.size < b.size;
    return key(a.slot).substr(32) < key(b.slot).substr(32);
}

// The records of `slots`, sorted by key.
template <typename KeyOf>
std::vector<KeyRecord> sorted_key_records(const std::vector<std::uint32_t>& slots, const KeyOf& key) {
    std::vector<KeyRecord> records;
    records.reserve(slots.size());
    for (std::uint32_t slot : slots) records.push_back(key_record(key(slot), slot));
    std::sort(records.begin(), records.end(),
              [&key](const KeyRecord& a, const KeyRecord& b) { return key_before(a, b, key); });
    return records;
}

// Merges the stretches [from[r], to[r]) of the sorted runs into `out`, in one pass (runs are few).
template <typename KeyOf>
void merge_stretches(const std::vector<std::vector<KeyRecord>>& runs, std::vector<std::size_t> from,
                     const std::vector<std::size_t>& to, KeyRecord* out, const KeyOf& key) {
    while (true) {
        std::size_t best = runs.size();
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (from[r] == to[r]) continue;
            if (best == runs.size() || key_before(runs[r][from[r]], runs[best][from[best]], key)) best = r;
        }
        if (best == runs.size()) return;
        *out++ = runs[best][from[best]++];
    }
}

// Sorted runs of records merged into one. The merged order is cut into `parts` stretches at keys
// taken from the first run, and each stretch is merged by a thread of its own.
template <typename KeyOf>
std::vector<KeyRecord> merged_key_records(const std::vector<std::vector<KeyRecord>>& runs, const KeyOf& key,
                                          unsigned parts) {
    std::size_t total = 0;
    for (const auto& run : runs) total += run.size();
    std::vector<KeyRecord> merged(total);
    if (runs.empty()) return merged;
    parts = std::max(1u, runs.front().empty() ? 1u : parts);
    // cuts[p][r]: where stretch p begins in run r; the records before a cut's key lie before it in every run.
    std::vector<std::vector<std::size_t>> cuts(parts + 1, std::vector<std::size_t>(runs.size(), 0));
    for (std::size_t r = 0; r < runs.size(); ++r) cuts[parts][r] = runs[r].size();
    auto less = [&key](const KeyRecord& a, const KeyRecord& b) { return key_before(a, b, key); };
    for (unsigned p = 1; p < parts; ++p) {
        const KeyRecord& at = runs.front()[runs.front().size() * p / parts];
        for (std::size_t r = 0; r < runs.size(); ++r) {
            cuts[p][r] =
                static_cast<std::size_t>(std::lower_bound(runs[r].begin(), runs[r].end(), at, less) - runs[r].begin());
        }
    }
    std::vector<std::thread> workers;
    std::size_t start = 0;
    for (unsigned p = 0; p < parts; ++p) {
        KeyRecord* out = merged.data() + start;
        for (std::size_t r = 0; r < runs.size(); ++r) start += cuts[p + 1][r] - cuts[p][r];
        if (p + 1 == parts) {
            merge_stretches(runs, cuts[p], cuts[p + 1], out, key);
        } else {
            workers.emplace_back(
                [&runs, &cuts, p, out, &key] { merge_stretches(runs, cuts[p], cuts[p + 1], out, key); });
        }
    }
    for (auto& worker : workers) worker.join();
    return merged;
}

// `order` (sorted by key) without the slots of `changed`, and with the slots of `changed` for which
// `listed(slot)` holds put back at their places by key; `changed` is sorted and without repeats.
template <typename KeyOf, typename Listed>
void reorder_by_key(std::vector<std::uint32_t>& order, const std::vector<std::uint32_t>& changed, const KeyOf& key,
                    const Listed& listed) {
    std::erase_if(order,
                  [&changed](std::uint32_t slot) { return std::binary_search(changed.begin(), changed.end(), slot); });
    std::vector<std::uint32_t> added;
    for (std::uint32_t slot : changed) {
        if (listed(slot)) added.push_back(slot);
    }
    std::sort(added.begin(), added.end(), [&key](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    std::vector<std::uint32_t> merged;
    merged.reserve(order.size() + added.size());
    auto from = order.begin();
    for (std::uint32_t slot : added) {
        auto place = std::upper_bound(from, order.end(), key(slot),
                                      [&key](std::string_view k, std::uint32_t other) { return k < key(other); });
        merged.insert(merged.end(), from, place);
        merged.push_back(slot);
        from = place;
    }
    merged.insert(merged.end(), from, order.end());
    order = std::move(merged);
}

}  // namespace tdm::repo
