#include "db/repo/stock/stock_list_tables.h"

#include <algorithm>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <tuple>

#include "db/contracts.h"
#include "db/row_reader.h"
#include "db/search/side_connection.h"
#include "util/text.h"
#include "util/thread_priority.h"

namespace tdm::repo {

namespace {

// ?1, ?2: the slice's variant ids [from, to); ?3 the search lowered, ?4 as typed (NULL: none);
// ?5 low stock, ?6 below zero; ?7 the warehouse whose levels are summed, or NULL for all. Each
// test is that of the kept path: names contain the text and a code or SKU equals it, ignoring
// ASCII case (SQLite's lower() folds ASCII only, as the kept texts are lowered); a barcode
// equals it exactly; the reorder point is tested before any level is summed.
#define TDM_QTY                                                                               \
    "(SELECT COALESCE(SUM(sl.qty_milli), 0) FROM stock_levels sl WHERE sl.variant_id = v.id " \
    "AND (?7 IS NULL OR sl.warehouse_id = ?7))"
#define TDM_LISTED_WHERE(products)                                                                             \
    "SELECT v.id, p.name FROM " products " JOIN product_variants v ON v.product_id = p.id "                    \
    "WHERE p.deleted_at IS NULL AND v.deleted_at IS NULL AND p.kind = 'stock' AND v.id >= ?1 AND v.id < ?2 "   \
    "AND (?3 IS NULL OR instr(lower(p.name), ?3) > 0 OR instr(lower(p.name_2), ?3) > 0 OR lower(p.code) = ?3 " \
    "OR lower(v.sku) = ?3 OR v.barcode = ?4) "                                                                 \
    "AND (?5 = 0 OR (p.reorder_point_milli > 0 AND " TDM_QTY " <= p.reorder_point_milli)) "                    \
    "AND (?6 = 0 OR " TDM_QTY " < 0)"
constexpr std::string_view kSliceRows = TDM_LISTED_WHERE("products p");
// The same rows of a low-stock list, walked on the index of the products with a reorder point:
// in most shops few of them, so no pass over every variant.
constexpr std::string_view kLowStockRows =
    TDM_LISTED_WHERE("products p INDEXED BY idx_products_stock_reorder") " AND p.reorder_point_milli > 0";
#undef TDM_LISTED_WHERE
#undef TDM_QTY
// The unfiltered list: its count kept by the stock figures' triggers, its page walked in name
// order on the index of the lowered names (SQLite's lower() folds ASCII only, as NOCASE does;
// variants of one name by id).
constexpr std::string_view kListedCount = "SELECT listed FROM stock_figures WHERE id = 1";
constexpr std::string_view kListedPage =
    "SELECT v.id FROM products p INDEXED BY idx_products_lower_name JOIN product_variants v ON v.product_id = p.id "
    "WHERE p.deleted_at IS NULL AND p.kind = 'stock' AND v.deleted_at IS NULL "
    "ORDER BY lower(p.name), v.id LIMIT ?1 OFFSET ?2";
constexpr std::string_view kLargestVariant = "SELECT MAX(id) FROM product_variants";

// Slices of about this many variant ids, one per connection.
constexpr std::int64_t kIdsPerSlice = 50'000;
constexpr unsigned kMostSlices = 8;

struct Listed {
    std::string name;  // lowered, as the kept order compares
    std::int64_t variant_id = 0;
};

bool before(const Listed& a, const Listed& b) {
    return std::tie(a.name, a.variant_id) < std::tie(b.name, b.variant_id);
}

struct SliceRows {
    std::int64_t count = 0;
    std::vector<Listed> first;  // the slice's first `keep` in list order, as a heap until sorted
};

struct Query {
    std::optional<std::string> lowered;
    std::optional<std::string> exact;
    bool low_stock = false;
    bool negative = false;
    std::optional<std::int64_t> warehouse_id;
};

Result<SliceRows> read_slice(db::Db& db, std::string_view sql, const Query& q, std::int64_t from, std::int64_t to,
                             std::size_t keep) {
    SliceRows out;
    auto st = TRY(db.prepare(sql));
    st.bind_all(from, to, q.lowered, q.exact, q.low_stock, q.negative, q.warehouse_id);
    while (TRY(st.step())) {
        db::RowReader r(st);
        Listed row;
        row.variant_id = r.integer();
        row.name = text::ascii_lower(r.text());
        TRY(r.done("stock list row"));
        ++out.count;
        if (out.first.size() < keep) {
            out.first.push_back(std::move(row));
            std::push_heap(out.first.begin(), out.first.end(), before);
        } else if (keep > 0 && before(row, out.first.front())) {
            std::pop_heap(out.first.begin(), out.first.end(), before);
            out.first.back() = std::move(row);
            std::push_heap(out.first.begin(), out.first.end(), before);
        }
    }
    return out;
}

struct Slice {
    std::int64_t from;
    std::int64_t to;
};

std::vector<Slice> slices_of(std::int64_t largest, unsigned most) {
    const auto count = std::clamp<std::int64_t>(largest / kIdsPerSlice, 1, most);
    std::vector<Slice> slices;
    for (std::int64_t i = 0; i < count; ++i) {
        slices.push_back({i == 0 ? std::numeric_limits<std::int64_t>::min() : 1 + largest * i / count,
                          i + 1 == count ? std::numeric_limits<std::int64_t>::max() : 1 + largest * (i + 1) / count});
    }
    return slices;
}

Result<StockPageIds> listed_page(db::Db& db, const Paging& paging) {
    StockPageIds page;
    page.total = TRY(db.query_int(kListedCount)).value_or(0);
    auto st = TRY(db.prepare(kListedPage));
    st.bind_all(paging.limit, paging.offset);
    while (TRY(st.step())) {
        db::RowReader r(st);
        page.variant_ids.push_back(r.integer());
        TRY(r.done("stock list page"));
    }
    return page;
}

StockPageIds page_of(std::int64_t total, std::vector<Listed> first, const Paging& paging) {
    StockPageIds page;
    page.total = total;
    std::sort(first.begin(), first.end(), before);
    const auto keep = static_cast<std::size_t>(paging.offset + paging.limit);
    for (std::size_t i = static_cast<std::size_t>(paging.offset); i < first.size() && i < keep; ++i) {
        page.variant_ids.push_back(first[i].variant_id);
    }
    return page;
}

// No text, low-stock or below-zero filter: the page is a stretch of the whole list.
bool lists_everything(const StockFilter& filter) {
    return text::trim(filter.q).empty() && !filter.lowStock && !filter.negative;
}

}  // namespace

std::int64_t most_rows_from_tables(const StockFilter& filter) {
    return lists_everything(filter) ? kMostRowsWalked : kMostRowsFromTables;
}

Result<StockPageIds> stock_page_from_tables(db::Db& db, const StockFilter& filter, const Paging& paging) {
    TDM_REQUIRES_LOCK(db);
    Query q;
    if (auto trimmed = text::trim(filter.q); !trimmed.empty()) {
        q.lowered = text::ascii_lower(trimmed);
        q.exact = std::string(trimmed);
    }
    q.low_stock = filter.lowStock;
    q.negative = filter.negative;
    q.warehouse_id = filter.warehouseId;
    const auto keep = static_cast<std::size_t>(paging.offset + paging.limit);
    if (lists_everything(filter)) return listed_page(db, paging);
    if (q.low_stock) {
        auto rows = TRY(read_slice(db, kLowStockRows, q, std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max(), keep));
        return page_of(rows.count, std::move(rows.first), paging);
    }

    const std::int64_t largest = TRY(db.query_int(kLargestVariant)).value_or(0);
    const auto side = TRY(side_connection(db));
    const unsigned most = side ? std::clamp(util::usable_cores(), 1u, kMostSlices) : 1u;
    const auto slices = slices_of(largest, most);
    std::vector<std::future<Result<SliceRows>>> reads;
    for (const Slice& slice : slices) {
        if (side && slices.size() > 1) {
            reads.push_back(std::async(std::launch::async, [&side, &q, slice, keep]() -> Result<SliceRows> {
                auto reader = TRY(side->open());
                return read_slice(*reader, kSliceRows, q, slice.from, slice.to, keep);
            }));
        } else {
            reads.push_back(std::async(std::launch::deferred, [&db, &q, slice, keep] {
                return read_slice(db, kSliceRows, q, slice.from, slice.to, keep);
            }));
        }
    }

    std::int64_t total = 0;
    std::vector<Listed> first;
    std::optional<AppError> failed;
    for (auto& read : reads) {
        auto rows = read.get();
        if (!rows) {
            if (!failed) failed = rows.error();
            continue;
        }
        total += rows->count;
        first.insert(first.end(), std::make_move_iterator(rows->first.begin()),
                     std::make_move_iterator(rows->first.end()));
    }
    if (failed) return std::move(*failed);
    return page_of(total, std::move(first), paging);
}

}  // namespace tdm::repo
