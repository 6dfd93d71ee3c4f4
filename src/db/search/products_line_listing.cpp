#include "db/search/products_line_listing.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace tdm::repo {

namespace {

using Product = ProductLineIndex::Product;
using Range = ProductLineIndex::Range;

// One line with what orders it: the rank in the high half of `order`, the name order below it.
struct Line {
    std::uint64_t order;
    std::int64_t variant;
};

std::uint64_t order_of(std::int64_t rank, std::uint32_t name_order) {
    return (static_cast<std::uint64_t>(rank) << 32) | name_order;
}

bool before(const Line& a, const Line& b) { return a.order != b.order ? a.order < b.order : a.variant < b.variant; }

void add_lines(const ProductLineIndex& index, std::int64_t id, const Product& product, std::int64_t rank,
               std::vector<Line>& out) {
    for (std::int64_t variant : index.lines(id, product)) out.push_back({order_of(rank, product.name_order), variant});
}

bool by_id(const Hit& a, const Hit& b) { return a.id != b.id ? a.id < b.id : a.rank < b.rank; }

// One hit per product, with its best rank, by id.
void keep_best_ranks(std::vector<Hit>& hits) {
    hits.erase(std::unique(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.id == b.id; }),
               hits.end());
}

bool is_hit(const std::vector<Hit>& hits, std::int64_t id) {
    return std::binary_search(hits.begin(), hits.end(), Hit{id, 0},
                              [](const Hit& a, const Hit& b) { return a.id < b.id; });
}

// Lines [from, to) of `lines` in list order; only the first `to` are sorted.
std::vector<std::int64_t> slice(std::vector<Line>& lines, std::int64_t from, std::int64_t to) {
    auto end = static_cast<std::size_t>(std::clamp<std::int64_t>(to, 0, static_cast<std::int64_t>(lines.size())));
    auto begin = static_cast<std::size_t>(std::clamp<std::int64_t>(from, 0, static_cast<std::int64_t>(end)));
    std::partial_sort(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(end), lines.end(), before);
    std::vector<std::int64_t> page;
    for (std::size_t i = begin; i < end; ++i) page.push_back(lines[i].variant);
    return page;
}

std::uint32_t name_order_at(const ProductLineIndex& index, std::size_t position) {
    return index.find(index.product_at_name(position))->name_order;
}

// A stretch of the name order listed at one rank, with the products of `skipped` left out and the
// lines of `extras` (same rank, products outside the stretch) merged in by name.
struct Stream {
    Range names;
    std::int64_t rank = 0;
    const std::vector<Hit>* skipped = nullptr;  // null when none of them lies in the stretch
    std::vector<Line> extras;
};

// The first name position to read for the stream's line `from`, and how many lines lie before it:
// the running counts find the product holding that line, then the walk starts at the first of its
// equal names (their lines interleave by variant id). Only for a stream without extras or skips.
std::pair<std::size_t, std::int64_t> jump_to(const ProductLineIndex& index, const Stream& stream, bool include_inactive,
                                             std::int64_t from) {
    auto lines_before = [&](std::size_t p) {
        return index.lines_before(p, include_inactive) - index.lines_before(stream.names.begin, include_inactive);
    };
    std::size_t low = stream.names.begin, high = stream.names.end;  // lines_before(low) <= from; answer below high
    while (high - low > 1) {
        std::size_t middle = low + (high - low) / 2;
        (lines_before(middle) <= from ? low : high) = middle;
    }
    while (low > stream.names.begin && name_order_at(index, low - 1) == name_order_at(index, low)) --low;
    return {low, lines_before(low)};
}

// Lines [from, to) of the stream, in list order.
std::vector<std::int64_t> stream_page(const ProductLineIndex& index, Stream& stream, bool include_inactive,
                                      std::int64_t from, std::int64_t to) {
    std::size_t start = stream.names.begin;
    std::int64_t passed = 0;  // lines before `start`
    if (!stream.skipped && stream.extras.empty())
        std::tie(start, passed) = jump_to(index, stream, include_inactive, from);
    // Read whole runs of equal names until the page is covered; extras ordered before the first
    // name not read belong among them.
    std::vector<Line> lines;
    auto needed = static_cast<std::size_t>(to - passed);
    std::size_t position = start;
    for (; position < stream.names.end; ++position) {
        std::int64_t id = index.product_at_name(position);
        const Product& product = *index.find(id);
        if (lines.size() >= needed && position > start && product.name_order != name_order_at(index, position - 1))
            break;
        if (!ProductLineIndex::listed(product, include_inactive)) continue;
        if (stream.skipped && is_hit(*stream.skipped, id)) continue;
        add_lines(index, id, product, stream.rank, lines);
    }
    std::uint64_t bound = position < stream.names.end ? order_of(stream.rank, name_order_at(index, position))
                                                      : std::numeric_limits<std::uint64_t>::max();
    for (const Line& extra : stream.extras) {
        if (extra.order < bound) lines.push_back(extra);
    }
    return slice(lines, from - passed, to - passed);
}

}  // namespace

LineListing list_hits(const ProductLineIndex& index, std::vector<Hit> key_hits,
                      const std::vector<std::int64_t>& name_hits, bool include_inactive, Paging paging) {
    std::sort(key_hits.begin(), key_hits.end(), by_id);
    keep_best_ranks(key_hits);
    std::vector<Line> lines;
    lines.reserve(name_hits.size() + key_hits.size());
    auto add = [&](std::int64_t id, std::int64_t rank) {
        const Product* product = index.find(id);
        if (product && ProductLineIndex::listed(*product, include_inactive))
            add_lines(index, id, *product, rank, lines);
    };
    for (const Hit& hit : key_hits) add(hit.id, hit.rank);
    for (std::size_t i = 0; i < name_hits.size(); ++i) {
        // Products lie far apart in memory: ask for the ones a few hits ahead while this one is read.
        if (i + 8 < name_hits.size()) index.prefetch(name_hits[i + 8]);
        if (!is_hit(key_hits, name_hits[i])) add(name_hits[i], 2);  // a key hit ranks better
    }
    LineListing listing;
    listing.total = static_cast<std::int64_t>(lines.size());
    listing.page = slice(lines, paging.offset, paging.offset + paging.limit);
    return listing;
}

LineListing list_prefix(const ProductLineIndex& index, std::vector<Hit> key_hits, std::string_view prefix,
                        bool include_inactive, Paging paging) {
    std::sort(key_hits.begin(), key_hits.end(), by_id);
    keep_best_ranks(key_hits);
    Stream stream;
    stream.names = index.names_starting_with(prefix);
    stream.rank = 2;
    // The key hits list at their own ranks, ahead of the stream; those whose name begins with the
    // text are taken out of it.
    std::vector<Line> head;
    std::int64_t taken_out = 0;
    for (const Hit& hit : key_hits) {
        const Product* product = index.find(hit.id);
        if (!product || !ProductLineIndex::listed(*product, include_inactive)) continue;
        std::size_t before = head.size();
        add_lines(index, hit.id, *product, hit.rank, head);
        if (index.name_starts_with(hit.id, prefix)) {
            taken_out += static_cast<std::int64_t>(head.size() - before);
            stream.skipped = &key_hits;
        }
    }
    // Every name begins with an empty prefix, so only a real one leaves products whose code alone matches.
    if (!prefix.empty()) {
        Range codes = index.codes_starting_with(prefix);
        for (std::size_t position = codes.begin; position < codes.end; ++position) {
            std::int64_t id = index.product_at_code(position);
            if (index.name_starts_with(id, prefix) || is_hit(key_hits, id)) continue;
            const Product& product = *index.find(id);
            if (ProductLineIndex::listed(product, include_inactive))
                add_lines(index, id, product, stream.rank, stream.extras);
        }
    }
    std::int64_t stream_total = index.lines_before(stream.names.end, include_inactive) -
                                index.lines_before(stream.names.begin, include_inactive) - taken_out +
                                static_cast<std::int64_t>(stream.extras.size());
    auto head_size = static_cast<std::int64_t>(head.size());
    std::int64_t from = paging.offset, to = std::min(paging.offset + paging.limit, head_size + stream_total);

    LineListing listing;
    listing.total = head_size + stream_total;
    listing.page = slice(head, from, std::min(to, head_size));
    if (from < to && to > head_size) {
        auto rest =
            stream_page(index, stream, include_inactive, std::max<std::int64_t>(from - head_size, 0), to - head_size);
        listing.page.insert(listing.page.end(), rest.begin(), rest.end());
    }
    return listing;
}

LineListing list_all(const ProductLineIndex& index, bool include_inactive, Paging paging) {
    Stream stream;
    stream.names = {0, index.product_count()};
    LineListing listing;
    listing.total = index.lines_before(index.product_count(), include_inactive);
    std::int64_t to = std::min(paging.offset + paging.limit, listing.total);
    if (paging.offset < to) listing.page = stream_page(index, stream, include_inactive, paging.offset, to);
    return listing;
}

}  // namespace tdm::repo
