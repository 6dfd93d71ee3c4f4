#include "db/search/stock_list_order.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>
#include <optional>
#include <tuple>

#include "db/contracts.h"
#include "db/row_reader.h"
#include "db/search/side_connection.h"
#include "util/free_capacity.h"
#include "util/text.h"
#include "util/thread_priority.h"

namespace tdm::repo {

namespace {

#define TDM_LISTED_VARIANTS                                                                               \
    "SELECT v.id, p.id, p.name, p.name_2, p.code, v.sku, v.barcode, p.reorder_point_milli, p.is_active, " \
    "v.cost_paisa FROM product_variants v JOIN products p ON p.id = v.product_id "                        \
    "WHERE p.deleted_at IS NULL AND v.deleted_at IS NULL AND p.kind = 'stock' "
// Read in storage order and sorted here: SQLite sorts a million names through a temporary tree
// several times slower.
constexpr std::string_view kAll = TDM_LISTED_VARIANTS;
constexpr std::string_view kOfProduct = TDM_LISTED_VARIANTS "AND p.id = ?1";
constexpr std::string_view kVariant = TDM_LISTED_VARIANTS "AND v.id = ?1";
#undef TDM_LISTED_VARIANTS
constexpr std::string_view kLargestVariant = "SELECT MAX(id) FROM product_variants";

Result<StockListEntry> entry_of(const db::Stmt& st) {
    db::RowReader r(st);
    StockListEntry entry;
    entry.variant_id = r.integer();
    entry.product_id = r.integer();
    for (std::uint32_t& end : entry.ends) {
        entry.texts += text::ascii_lower(r.text());
        if (entry.texts.size() > std::numeric_limits<std::uint32_t>::max()) {
            return AppError::database("stock list texts too long");
        }
        end = static_cast<std::uint32_t>(entry.texts.size());
    }
    entry.texts += r.text();
    entry.texts.shrink_to_fit();
    entry.reorder_point_milli = r.integer();
    entry.is_active = r.integer() == 1;
    entry.cost_paisa = r.integer();
    TRY(r.done("stock list entry"));
    return entry;
}

Result<void> read_entries(db::Db& db, std::string_view sql, std::vector<StockListEntry>& out,
                          std::optional<std::int64_t> id = std::nullopt, const std::atomic<bool>* stopping = nullptr) {
    auto st = TRY(db.prepare(sql));
    if (id) st.bind_all(*id);
    while (TRY(st.step())) {
        if (stopping && stopping->load(std::memory_order_relaxed)) return AppError::internal("stock list read stopped");
        out.push_back(TRY(entry_of(st)));
    }
    return {};
}

// The list order, that of ORDER BY p.name COLLATE NOCASE, v.id: names lowered as NOCASE folds
// them compare byte by byte, as NOCASE compares.
bool before(const StockListEntry& a, const StockListEntry& b) {
    const std::string_view a_name = a.name(), b_name = b.name();
    return std::tie(a_name, a.variant_id) < std::tie(b_name, b.variant_id);
}

Result<std::vector<StockListEntry>> read_sorted(db::Db& db, const std::atomic<bool>* stopping = nullptr) {
    std::vector<StockListEntry> entries;
    TRY(read_entries(db, kAll, entries, std::nullopt, stopping));
    std::sort(entries.begin(), entries.end(), before);
    return entries;
}

}  // namespace

StockListOrder::~StockListOrder() = default;

StockListOrder::ReadApart::~ReadApart() {
    stop();
    if (done.valid()) done.wait();
}

void StockListOrder::row_written(std::string_view table, std::int64_t rowid) {
    if (read_all_) return;
    if (table == "products") {
        stale_products_.insert(rowid);
    } else if (table == "product_variants") {
        stale_variants_.insert(rowid);
    } else {
        return;
    }
    if (stale_products_.size() + stale_variants_.size() > kMostStaleRows) read_all_ = true;
}

Result<void> StockListOrder::follow_data_version(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    const auto data_version = TRY(db.query_int("PRAGMA data_version")).value_or(0);
    if (data_version != data_version_) read_all_ = true;
    data_version_ = data_version;
    return {};
}

Result<bool> StockListOrder::ready(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    TRY(follow_data_version(db));
    if (reading_) {
        if (reading_->done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        TRY(take_read_apart(db));
    }
    if (!read_all_) return true;
    if (TRY(db.query_int(kLargestVariant)).value_or(0) <= read_apart_above_) return true;
    wanted_ = TRY(side_connection(db));
    return false;
}

// From here every row the connection writes is marked stale (row_written), so whatever the read
// misses of them is patched in when it is taken.
void StockListOrder::start_wanted_read() {
    if (!wanted_ || reading_ || !read_all_) return;
    stale_products_.clear();
    stale_variants_.clear();
    read_all_ = false;
    reading_ = std::make_unique<ReadApart>();
    reading_->done = std::async(std::launch::async,
                                [side = *wanted_, stopping = &reading_->stopping,
                                 hold = hold_reads_apart_]() -> Result<std::vector<StockListEntry>> {
                                    util::lower_this_thread_priority();  // behind the counter's searches
                                    if (hold) hold();
                                    auto reader = TRY(side.open());
                                    auto entries = TRY(read_sorted(*reader, stopping));
                                    // A read left while it sorted frees its entries here, not when its
                                    // owner next looks.
                                    if (stopping->load()) return AppError::internal("stock list read stopped");
                                    return entries;
                                });
    wanted_.reset();
}

// Takes in a finished read, unless a commit by another connection or too many changed rows made
// it useless; a read that failed is left to be done on the caller's connection, so that its
// error reaches the caller.
Result<void> StockListOrder::take_read_apart(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    std::unique_ptr<ReadApart> read = std::move(reading_);
    auto fresh = read->done.get();
    if (!fresh) read_all_ = true;
    if (read_all_) return {};
    entries_ = std::move(*fresh);
    ++generation_;
    if (!stale_products_.empty() || !stale_variants_.empty()) TRY(patch(db));
    return {};
}

void StockListOrder::release() {
    left_.leave(std::move(reading_));
    wanted_.reset();
    util::free_capacity(stale_products_);
    util::free_capacity(stale_variants_);
    util::free_capacity(entries_);
    read_all_ = true;
    ++generation_;
}

Result<const std::vector<StockListEntry>*> StockListOrder::entries(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    TRY(follow_data_version(db));
    if (reading_) {
        if (reading_->done.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            TRY(take_read_apart(db));
        } else {
            left_.leave(std::move(reading_));
            read_all_ = true;
        }
    }
    if (read_all_) {
        wanted_.reset();
        TRY(read_all(db));
    } else if (!stale_products_.empty() || !stale_variants_.empty()) {
        TRY(patch(db));
    }
    return &entries_;
}

Result<void> StockListOrder::read_all(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    stale_products_.clear();
    stale_variants_.clear();
    entries_ = TRY(read_sorted(db));
    ++generation_;
    read_all_ = db.in_transaction();
    return {};
}

// Drops the entries of stale products and variants, reads them again and merges them in.
Result<void> StockListOrder::patch(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    std::vector<StockListEntry> fresh;
    for (std::int64_t product : stale_products_) TRY(read_entries(db, kOfProduct, fresh, product));
    for (std::int64_t variant : stale_variants_) TRY(read_entries(db, kVariant, fresh, variant));
    std::sort(fresh.begin(), fresh.end(), before);
    // A variant read through its product and on its own too is kept once.
    fresh.erase(std::unique(fresh.begin(), fresh.end(),
                            [](const auto& a, const auto& b) { return a.variant_id == b.variant_id; }),
                fresh.end());

    std::erase_if(entries_, [this](const StockListEntry& e) {
        return stale_products_.contains(e.product_id) || stale_variants_.contains(e.variant_id);
    });
    const auto kept = static_cast<std::ptrdiff_t>(entries_.size());
    entries_.insert(entries_.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    std::inplace_merge(entries_.begin(), entries_.begin() + kept, entries_.end(), before);
    ++generation_;

    if (!db.in_transaction()) {
        stale_products_.clear();
        stale_variants_.clear();
    }
    return {};
}

}  // namespace tdm::repo
