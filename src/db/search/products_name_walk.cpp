#include "db/search/products_name_walk.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>

#include "db/row_reader.h"
#include "db/search/product_lines_sql.h"
#include "util/invariant_check.h"
#include "util/text.h"

namespace tdm::repo {

namespace {

// Past this many products walked for each hit, the hits lie too late in the name order for the
// walk to be quicker than reading them all: a step reads one entry of the name index, where
// reading a hit looks up its product and its lines. The walk may always take kLeastSteps.
constexpr std::int64_t kStepsPerHit = 25;
constexpr std::int64_t kLeastSteps = 250'000;

// The largest product id the walk marks its hits up to (a flag each, 8 MB at most); a table of
// larger ids is listed another way.
constexpr std::int64_t kMostMarkedId = std::int64_t{1} << 26;

// Only the index is read (the id is its row id); a product's row is read only for a hit.
constexpr const char* kNameWalk = "SELECT id FROM products INDEXED BY idx_products_lower_name ORDER BY lower(name)";

const std::string& lines_of_product_sql() {
    static const std::string sql = "SELECT p.name, v.id FROM products p " + std::string(kLineJoin) +
                                   " WHERE p.id = ?1 AND p.deleted_at IS NULL AND (?2 = 1 OR p.is_active = 1)";
    return sql;
}

struct WalkedLine {
    std::int64_t rank;
    std::string name;  // lowered
    std::int64_t variant;
};

bool before(const WalkedLine& a, const WalkedLine& b) {
    return std::tie(a.rank, a.name, a.variant) < std::tie(b.rank, b.name, b.variant);
}

// The lines the product lists at `rank`; none when it is deleted or left out as inactive.
Result<std::vector<WalkedLine>> lines_of(db::Db& db, std::int64_t product, std::int64_t rank, bool include_inactive) {
    std::vector<WalkedLine> lines;
    auto stmt = TRY(db.prepare(lines_of_product_sql()));
    stmt.bind(1, product);
    stmt.bind(2, include_inactive);
    while (TRY(stmt.step())) {
        db::RowReader c(stmt);
        WalkedLine line{rank, text::ascii_lower(c.text()), c.integer()};
        TRY(c.done("lines of product"));
        lines.push_back(std::move(line));
    }
    return lines;
}

// One hit per product, its best rank, by id.
std::vector<Hit> best_ranks(std::vector<Hit> hits) {
    std::sort(hits.begin(), hits.end(),
              [](const Hit& a, const Hit& b) { return std::tie(a.id, a.rank) < std::tie(b.id, b.rank); });
    hits.erase(std::unique(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.id == b.id; }),
               hits.end());
    return hits;
}

// The products that may list other than one line, ascending, each once: those on the indexes of
// exceptions and those without any variant row. Every other product lists exactly its live default
// variant (one default per product), whether or not inactive products are included.
constexpr const char* kExceptions =
    "SELECT id FROM products INDEXED BY idx_products_unlisted WHERE deleted_at IS NOT NULL OR is_active IS NOT 1 "
    "UNION SELECT product_id FROM product_variants INDEXED BY idx_variants_not_plain "
    "WHERE is_default IS NOT 1 OR deleted_at IS NOT NULL "
    "UNION SELECT product_id FROM products_without_variants ORDER BY 1";

// A flag per product id, set for the name hits but not those a key hit too (listed at the key's
// rank), so that each step of the walk tests its product with one read rather than a search.
std::vector<bool> walked_hits(const std::vector<std::int64_t>& name_hits, const std::vector<Hit>& key_hits) {
    std::vector<bool> marked(name_hits.empty() ? 0 : static_cast<std::size_t>(name_hits.back()) + 1);
    for (std::int64_t id : name_hits) marked[static_cast<std::size_t>(id)] = true;
    for (const Hit& hit : key_hits) {
        if (hit.id >= 0 && static_cast<std::size_t>(hit.id) < marked.size())
            marked[static_cast<std::size_t>(hit.id)] = false;
    }
    return marked;
}

}  // namespace

Result<std::optional<std::vector<std::int64_t>>> walk_name_hits(db::Db& db, std::vector<Hit> key_hits,
                                                                const std::vector<std::int64_t>& name_hits,
                                                                bool include_inactive, Paging paging) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    using Page = std::optional<std::vector<std::int64_t>>;
    const std::int64_t end = paging.offset + paging.limit;
    if (end > kMostWalkedLines) return Page();
    if (!name_hits.empty() && (name_hits.front() < 0 || name_hits.back() > kMostMarkedId)) return Page();
    key_hits = best_ranks(std::move(key_hits));
    std::vector<WalkedLine> lines;
    for (const Hit& hit : key_hits) {
        for (auto& line : TRY(lines_of(db, hit.id, hit.rank, include_inactive))) lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end(), before);
    // The walk adds rank-2 lines until the page is covered, then those of the names equal to the
    // last one added.
    if (static_cast<std::int64_t>(lines.size()) < end) {
        const std::size_t head = lines.size();
        std::optional<std::string> last_name;
        std::int64_t steps = 0;
        const std::int64_t most_steps =
            std::max(kLeastSteps, static_cast<std::int64_t>(name_hits.size() + key_hits.size()) * kStepsPerHit);
        const std::vector<bool> walked = walked_hits(name_hits, key_hits);
        auto walk = TRY(db.prepare(kNameWalk));
        while (TRY(walk.step())) {
            if (++steps > most_steps) return Page();
            const std::int64_t id = walk.get_int(0);
            if (id < 0 || static_cast<std::size_t>(id) >= walked.size() || !walked[static_cast<std::size_t>(id)])
                continue;
            auto found = TRY(lines_of(db, id, 2, include_inactive));
            if (found.empty()) continue;
            if (last_name && found.front().name != *last_name) break;
            for (auto& line : found) lines.push_back(std::move(line));
            if (!last_name && static_cast<std::int64_t>(lines.size()) >= end) last_name = lines.back().name;
        }
        std::sort(lines.begin() + static_cast<std::ptrdiff_t>(head), lines.end(), before);
    }
    std::vector<std::int64_t> page;
    const std::int64_t last = std::min<std::int64_t>(end, static_cast<std::int64_t>(lines.size()));
    for (std::int64_t i = paging.offset; i < last; ++i) page.push_back(lines[static_cast<std::size_t>(i)].variant);
    return Page(std::move(page));
}

Result<std::int64_t> count_hit_lines(db::Db& db, std::vector<Hit> key_hits, const std::vector<std::int64_t>& name_hits,
                                     bool include_inactive) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    std::vector<std::int64_t> exceptions;
    {
        auto stmt = TRY(db.prepare(kExceptions));
        while (TRY(stmt.step())) exceptions.push_back(stmt.get_int(0));
    }
    std::vector<std::int64_t> read_apart;  // hits whose lines are read rather than counted as one
    std::set_intersection(name_hits.begin(), name_hits.end(), exceptions.begin(), exceptions.end(),
                          std::back_inserter(read_apart));
    auto total = static_cast<std::int64_t>(name_hits.size() - read_apart.size());
    // A product hit by a key as well as by name counts once.
    for (const Hit& hit : best_ranks(std::move(key_hits))) {
        if (!std::binary_search(name_hits.begin(), name_hits.end(), hit.id)) read_apart.push_back(hit.id);
    }
    for (std::int64_t id : read_apart) {
        total += static_cast<std::int64_t>(TRY(lines_of(db, id, 2, include_inactive)).size());
    }
    return total;
}

}  // namespace tdm::repo
