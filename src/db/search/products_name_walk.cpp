#include "db/search/products_name_walk.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "db/contracts.h"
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

// Only the index is read (the id is its row id), from a lowered name on; a product's row is read
// only for a hit.
constexpr const char* kNameWalk =
    "SELECT id FROM products INDEXED BY idx_products_lower_name WHERE lower(name) >= ?1 ORDER BY lower(name)";

constexpr const char* kLoweredName = "SELECT lower(name) FROM products WHERE id = ?1";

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
// rank), so that each step of the walk tests its product with one read rather than a search; and
// how many are set, so that the walk ends once it has met them all.
struct WalkedHits {
    std::vector<bool> marked;
    std::size_t count = 0;
};
WalkedHits walked_hits(const std::vector<std::int64_t>& name_hits, const std::vector<Hit>& key_hits) {
    WalkedHits walked;
    walked.marked.resize(name_hits.empty() ? 0 : static_cast<std::size_t>(name_hits.back()) + 1);
    for (std::int64_t id : name_hits) walked.marked[static_cast<std::size_t>(id)] = true;
    for (const Hit& hit : key_hits) {
        if (hit.id >= 0 && static_cast<std::size_t>(hit.id) < walked.marked.size())
            walked.marked[static_cast<std::size_t>(hit.id)] = false;
    }
    walked.count = static_cast<std::size_t>(std::count(walked.marked.begin(), walked.marked.end(), true));
    return walked;
}

// A page in the search's order, gathered as products are met in name order: the key hits' lines
// first, then rank-2 lines until the page is covered, and then those of the names equal to the
// last one added (they interleave by variant id).
class PageInNameOrder {
public:
    PageInNameOrder(std::vector<WalkedLine> key_lines, std::int64_t end)
        : lines_(std::move(key_lines)), head_(lines_.size()), end_(end) {
        std::sort(lines_.begin(), lines_.end(), before);
    }
    bool covered() const { return static_cast<std::int64_t>(lines_.size()) >= end_; }
    // Adds the lines of the next product in name order; false once the page is complete (and
    // these lines are not in it).
    bool add(std::vector<WalkedLine> found) {
        if (found.empty()) return true;
        if (last_name_ && found.front().name != *last_name_) return false;
        for (auto& line : found) lines_.push_back(std::move(line));
        if (!last_name_ && covered()) last_name_ = lines_.back().name;
        return true;
    }
    // The page's variant ids in list order.
    std::vector<std::int64_t> take(Paging paging) {
        std::sort(lines_.begin() + static_cast<std::ptrdiff_t>(head_), lines_.end(), before);
        std::vector<std::int64_t> page;
        const std::int64_t last = std::min<std::int64_t>(end_, static_cast<std::int64_t>(lines_.size()));
        for (std::int64_t i = paging.offset; i < last; ++i) page.push_back(lines_[static_cast<std::size_t>(i)].variant);
        return page;
    }

private:
    std::vector<WalkedLine> lines_;
    std::size_t head_;  // the key hits' lines, sorted apart
    std::int64_t end_;
    std::optional<std::string> last_name_;
};

// The page begun with the lines of the key hits (one per product, best_ranks) at their ranks.
Result<PageInNameOrder> key_hit_lines(db::Db& db, const std::vector<Hit>& key_hits, bool include_inactive,
                                      std::int64_t end) {
    std::vector<WalkedLine> lines;
    for (const Hit& hit : key_hits) {
        for (auto& line : TRY(lines_of(db, hit.id, hit.rank, include_inactive))) lines.push_back(std::move(line));
    }
    return PageInNameOrder(std::move(lines), end);
}

// Whether a key hit the product (`key_hits` by id, best_ranks): it is listed at the key's rank.
bool hit_by_key(const std::vector<Hit>& key_hits, std::int64_t id) {
    return std::binary_search(key_hits.begin(), key_hits.end(), Hit{id, 0},
                              [](const Hit& a, const Hit& b) { return a.id < b.id; });
}

}  // namespace

Result<std::optional<std::vector<std::int64_t>>> walk_name_hits(db::Db& db, std::vector<Hit> key_hits,
                                                                const std::vector<std::int64_t>& name_hits,
                                                                const std::string& lowest_name, bool include_inactive,
                                                                Paging paging,
                                                                std::optional<std::string>* first_hit_name) {
    TDM_REQUIRES_LOCK(db);
    using Page = std::optional<std::vector<std::int64_t>>;
    const std::int64_t end = paging.offset + paging.limit;
    if (end > kMostWalkedLines) return Page();
    if (!name_hits.empty() && (name_hits.front() < 0 || name_hits.back() > kMostMarkedId)) return Page();
    key_hits = best_ranks(std::move(key_hits));
    PageInNameOrder page = TRY(key_hit_lines(db, key_hits, include_inactive, end));
    WalkedHits walked = walked_hits(name_hits, key_hits);
    const bool every_name_hit_walked = walked.count == name_hits.size();
    if (!page.covered() && walked.count > 0) {
        std::int64_t steps = 0;
        const std::int64_t most_steps =
            std::max(kLeastSteps, static_cast<std::int64_t>(name_hits.size() + key_hits.size()) * kStepsPerHit);
        auto walk = TRY(db.prepare(kNameWalk));
        walk.bind(1, lowest_name);
        // Every product is on the index, so past the last hit met no line can follow: a text with
        // few hits would otherwise walk on to the last name, or give up after most_steps.
        while (TRY(walk.step())) {
            if (++steps > most_steps) return Page();
            const std::int64_t id = walk.get_int(0);
            const auto slot = static_cast<std::size_t>(id);
            if (id < 0 || slot >= walked.marked.size() || !walked.marked[slot]) continue;
            if (first_hit_name && !*first_hit_name && every_name_hit_walked) {
                *first_hit_name = TRY(db.query_text(kLoweredName, id)).value_or(std::string());
            }
            if (!page.add(TRY(lines_of(db, id, 2, include_inactive))) || --walked.count == 0) break;
        }
    }
    return Page(page.take(paging));
}

Result<std::optional<std::vector<std::int64_t>>> page_of_named_hits(db::Db& db, std::vector<Hit> key_hits,
                                                                    const std::vector<std::int64_t>& name_hits,
                                                                    const std::vector<std::string>& names,
                                                                    bool include_inactive, Paging paging) {
    TDM_REQUIRES_LOCK(db);
    TDM_ASSERT(names.size() == name_hits.size(), "a name for every name hit");
    using Page = std::optional<std::vector<std::int64_t>>;
    const std::int64_t end = paging.offset + paging.limit;
    if (end > kMostWalkedLines) return Page();
    key_hits = best_ranks(std::move(key_hits));
    PageInNameOrder page = TRY(key_hit_lines(db, key_hits, include_inactive, end));
    if (!page.covered()) {
        // The name order of the index the walk reads: the lowered name, then the id.
        std::vector<std::pair<std::string, std::int64_t>> ordered;
        ordered.reserve(name_hits.size());
        for (std::size_t i = 0; i < name_hits.size(); ++i) {
            if (!hit_by_key(key_hits, name_hits[i])) ordered.emplace_back(text::ascii_lower(names[i]), name_hits[i]);
        }
        // Put in order a stretch at a time, each the smallest of those left: a page takes few of many hits.
        std::size_t in_order = 0;
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            if (i == in_order) {
                in_order = std::min(ordered.size(), i + 1 + 2 * static_cast<std::size_t>(end));
                const auto from = ordered.begin() + static_cast<std::ptrdiff_t>(i);
                const auto to = ordered.begin() + static_cast<std::ptrdiff_t>(in_order);
                std::nth_element(from, to - 1, ordered.end());
                std::sort(from, to);
            }
            if (!page.add(TRY(lines_of(db, ordered[i].second, 2, include_inactive)))) break;
        }
    }
    return Page(page.take(paging));
}

Result<std::int64_t> count_hit_lines(db::Db& db, std::vector<Hit> key_hits, const std::vector<std::int64_t>& name_hits,
                                     bool include_inactive) {
    TDM_REQUIRES_LOCK(db);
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
