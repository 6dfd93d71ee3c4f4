#include "db/search/product_line_index.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>
#include <memory>
#include <utility>

#include "db/contracts.h"
#include "db/row_reader.h"
#include "db/search/json_id_list.h"
#include "db/search/products_key_order.h"
#include "db/search/side_connection.h"
#include "util/free_capacity.h"
#include "util/text.h"
#include "util/thread_priority.h"

namespace tdm::repo {

namespace {

// Past this many changed rows (an import, an industry change) reading everything is quicker
// than reading each product again.
constexpr std::size_t kMostStaleRows = 1000;
// A table is read in slices of at least this many rows, each on its own connection and thread.
constexpr std::int64_t kRowsPerReader = 25'000;
constexpr unsigned kMostThreads = 8;
// The products of a search are read in slices of at least this many, each on its own connection.
constexpr std::size_t kHitsPerReader = 10'000;

// Each of these alone is answered from one end of the table (or from its page counts); asked
// together they would read every row.
constexpr const char* kLargestProduct = "SELECT MAX(id) FROM products";
constexpr const char* kSmallestProduct = "SELECT MIN(id) FROM products";
constexpr const char* kProductCount = "SELECT COUNT(*) FROM products";
constexpr const char* kLargestVariant = "SELECT MAX(id) FROM product_variants";
constexpr const char* kSmallestVariant = "SELECT MIN(id) FROM product_variants";
constexpr const char* kVariantCount = "SELECT COUNT(*) FROM product_variants";
// A product's state: 1 when live (not deleted), 2 when active, 4 when it has a second name.
constexpr const char* kProductsBetween =
    "SELECT id, name, code, (deleted_at IS NULL) | ((is_active = 1) << 1) | ((name_2 <> '') << 2) FROM products "
    "WHERE id >= ?1 AND id < ?2";
constexpr const char* kOneProduct =
    "SELECT id, name, code, (deleted_at IS NULL) | ((is_active = 1) << 1) | ((name_2 <> '') << 2) FROM products "
    "WHERE id = ?1";
// A variant's state: 1 when live, 2 when the default, 4 when another variant, 8 when active.
constexpr const char* kVariantsBetween =
    "SELECT product_id, id, (deleted_at IS NULL) | ((is_default = 1) << 1) | ((is_default = 0) << 2) | "
    "((is_active = 1) << 3) FROM product_variants WHERE id >= ?1 AND id < ?2";
constexpr const char* kVariantsOfProduct =
    "SELECT product_id, id, (deleted_at IS NULL) | ((is_default = 1) << 1) | ((is_default = 0) << 2) | "
    "((is_active = 1) << 3) FROM product_variants WHERE product_id = ?1 ORDER BY id";
constexpr const char* kProductOfVariant = "SELECT product_id FROM product_variants WHERE id = ?1";
// The products whose name or code starts with a text, as the search's statements test it with
// LIKE (ASCII letters in either case), each read on its index alone (the id is the row id), so that
// no product row is read however many there are: the names on the index of the lowered names, ?1
// the text lowered and ?2 the first text after all that start with it; the codes on their NOCASE
// index, ?1 the text and "%".
constexpr const char* kProductsNamedFrom = "SELECT id FROM products WHERE lower(name) >= ?1 AND lower(name) < ?2";
constexpr const char* kProductsCodedFrom = "SELECT id FROM products WHERE code LIKE ?1";
constexpr const char* kLowestLoweredName =
    "SELECT min(lower(p.name)) FROM json_each(?1) j JOIN products p ON p.id = j.value";
// Up to this many products whose code alone begins with a prefix have their names read, to tell
// where in the name order the hits begin; more are left unbounded (a walk from the first name).
constexpr std::size_t kMostNamesReadForBound = 2000;
// The same columns for the products of a JSON list of ids, and for their variants.
constexpr const char* kListedProducts =
    "SELECT p.id, p.name, p.code, (p.deleted_at IS NULL) | ((p.is_active = 1) << 1) "
    "FROM json_each(?1) j JOIN products p ON p.id = j.value";
constexpr const char* kVariantsOfListed =
    "SELECT v.product_id, v.id, (v.deleted_at IS NULL) | ((v.is_default = 1) << 1) | ((v.is_default = 0) << 2) | "
    "((v.is_active = 1) << 3) FROM json_each(?1) j JOIN product_variants v ON v.product_id = j.value";

// Columns of the product rows (id, name, code, state) and the variant rows (product, id, state).
constexpr int kProductColumns = 4, kVariantColumns = 3;
constexpr int kLive = 1, kActive = 2, kSecondName = 4;                         // product state
constexpr int kVariantLive = 1, kDefault = 2, kOther = 4, kVariantActive = 8;  // variant state

// The largest id a vector indexed by id may hold for this many products.
std::int64_t largest_dense_id(std::int64_t products) { return 2 * products + 10000; }

// A statement prepared for one scan and read through SQLite's own interface, so that texts are
// copied straight from the row into the index. Its readers take `columns` columns by position: a
// statement that answers another number is refused before its first row, as RowReader would.
using RawStmt = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Result<RawStmt> prepare_raw(db::Db& db, const char* sql, int columns) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &raw, nullptr) != SQLITE_OK) return db.last_error();
    RawStmt stmt(raw, &sqlite3_finalize);
    if (sqlite3_column_count(raw) != columns) {
        return AppError::database("a scan of the product index answers " + std::to_string(sqlite3_column_count(raw)) +
                                  " columns where its reader takes " + std::to_string(columns));
    }
    return stmt;
}

Result<RawStmt> prepare_scan(db::Db& db, const char* sql, int columns, std::int64_t from, std::int64_t to) {
    auto stmt = TRY(prepare_raw(db, sql, columns));
    sqlite3_stmt* raw = stmt.get();
    sqlite3_bind_int64(raw, 1, from);
    sqlite3_bind_int64(raw, 2, to);
    return stmt;
}

// The same for a statement over a JSON list of ids.
Result<RawStmt> prepare_listed(db::Db& db, const char* sql, int columns, const std::string& list) {
    auto stmt = TRY(prepare_raw(db, sql, columns));
    sqlite3_stmt* raw = stmt.get();
    sqlite3_bind_text(raw, 1, list.c_str(), static_cast<int>(list.size()), SQLITE_TRANSIENT);
    return stmt;
}

// True while rows come, false at the end.
Result<bool> next_row(db::Db& db, sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return db.last_error();
}

// Appends the column's text with ASCII letters in lower case; answers its size.
std::uint32_t append_lower(std::string& keys, sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, col));
    std::size_t at = keys.size();
    keys.append(text ? text : "", text ? size : 0);
    for (std::size_t i = at; i < keys.size(); ++i) {
        if (keys[i] >= 'A' && keys[i] <= 'Z') keys[i] = static_cast<char>(keys[i] - 'A' + 'a');
    }
    return static_cast<std::uint32_t>(keys.size() - at);
}

// Binds the first text after every text that starts with `prefix`, in byte order: the prefix
// with its last byte one up. UTF-8 never holds the byte 0xFF; were the prefix to end in it, a blob
// (after every text in SQLite's order) bounds the texts instead.
void bind_end_of_prefix(db::Stmt& stmt, int index, std::string prefix) {
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
    if (prefix.empty()) {
        stmt.bind(index, db::Blob{0xFF});
        return;
    }
    prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    stmt.bind(index, prefix);
}

// Ids [from, to) of a table, read by one connection.
struct Slice {
    std::int64_t from;
    std::int64_t to;
};

// The slices of ids 1..largest_id for `rows` rows: one per kRowsPerReader rows, at most `most`;
// the last slice is open-ended.
std::vector<Slice> slices_of(std::int64_t largest_id, std::int64_t rows, unsigned most) {
    auto count = static_cast<std::int64_t>(std::clamp<std::int64_t>(rows / kRowsPerReader, 1, most));
    std::vector<Slice> slices;
    for (std::int64_t i = 0; i < count; ++i) {
        std::int64_t to = i + 1 == count ? std::numeric_limits<std::int64_t>::max() : 1 + largest_id * (i + 1) / count;
        slices.push_back({1 + largest_id * i / count, to});
    }
    return slices;
}

// Where slices are read: on side connections, each opened by the thread that reads with it; on
// the caller's connection (one slice after another) inside its transaction or for a database
// without a file. A side connection may see commits the caller's has not yet seen when the read
// runs apart from the caller (invariant 6): the rows of those commits are read again afterwards.
struct SideReader {
    std::optional<SideConnection> side;  // none: read on the caller's connection

    bool apart() const { return side.has_value(); }

    template <typename Read>
    Result<void> read(db::Db& db, const Read& read_with) const {
        if (!side) return read_with(db);
        auto reader = TRY(side->open());
        return read_with(*reader);
    }
};

Result<SideReader> side_reader(db::Db& db) { return SideReader{TRY(side_connection(db))}; }

// Where a whole read runs apart from the caller (invariant 6): a catalogue of more than one slice
// of a table, in a database file that other connections can open. Nothing for a smaller one, which
// is read quicker on the caller's connection than by opening others.
Result<std::optional<SideConnection>> reader_apart(db::Db& db) {
    std::int64_t largest =
        std::max(TRY(db.query_int(kLargestProduct)).value_or(0), TRY(db.query_int(kLargestVariant)).value_or(0));
    if (largest <= 2 * kRowsPerReader) return std::optional<SideConnection>();
    return side_connection(db);
}

AppError read_stopped() { return AppError::internal("product line index read stopped"); }

void keep_first_failure(Result<void>& outcome, Result<void> next) {
    if (outcome && !next) outcome = std::move(next);
}

// The variants of one slice that give lines: (product, variant, state), in id order.
struct VariantRow {
    std::int64_t product;
    std::int64_t variant;
    int state;
};

bool gives_line(int state) {
    return (state & kVariantLive) && ((state & kDefault) || ((state & kOther) && (state & kVariantActive)));
}

Result<void> read_variants(db::Db& db, Slice slice, const std::atomic<bool>& stopping, std::vector<VariantRow>& out) {
    auto stmt = TRY(prepare_scan(db, kVariantsBetween, kVariantColumns, slice.from, slice.to));
    while (TRY(next_row(db, stmt.get()))) {
        if (stopping.load(std::memory_order_relaxed)) return read_stopped();
        int state = sqlite3_column_int(stmt.get(), 2);
        if (gives_line(state))
            out.push_back({sqlite3_column_int64(stmt.get(), 0), sqlite3_column_int64(stmt.get(), 1), state});
    }
    return {};
}

}  // namespace

std::span<const std::int64_t> ProductLineIndex::lines(std::int64_t id, const Product& product) const {
    if (product.has_variant_lines) return variant_lines_.at(id);
    if (product.default_line != 0) return {&product.default_line, 1};
    return {};
}

std::size_t ProductLineIndex::line_count(std::int64_t id) const {
    const Product& product = products_[static_cast<std::size_t>(id)];
    return product.live ? lines(id, product).size() : 0;
}

ProductLineIndex::~ProductLineIndex() = default;

ProductLineIndex::ReadApart::~ReadApart() {
    stop();
    if (done.valid()) done.wait();
}

void ProductLineIndex::row_written(std::string_view table, std::int64_t rowid) {
    if ((!loaded_ && !reading_) || reload_all_) return;
    if (table == "products") {
        stale_products_.insert(rowid);
    } else if (table == "product_variants") {
        stale_variants_.insert(rowid);
    } else {
        return;
    }
    if (stale_products_.size() + stale_variants_.size() > kMostStaleRows) {
        reload_all_ = true;
        stale_products_.clear();
        stale_variants_.clear();
    }
}

Result<bool> ProductLineIndex::refresh(db::Db& db, std::int64_t data_version) {
    TDM_REQUIRES_LOCK(db);
    if (data_version != data_version_) reload_all_ = true;
    data_version_ = data_version;
    bool stale = !loaded_ || reload_all_ || !stale_products_.empty() || !stale_variants_.empty();
    if (!stale) return dense_;
    if (db.in_transaction()) return false;
    if (reading_) {
        if (reading_->done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        TRY(take_read_apart(db));
    }
    if (!loaded_ || reload_all_) return read_everything(db);
    for (std::int64_t variant : stale_variants_) {
        auto product = TRY(db.query_int(kProductOfVariant, variant));
        // A variant row gone for good: its product is unknown.
        if (!product || variant < 1) return read_everything(db);
        stale_products_.insert(*product);
    }
    stale_variants_.clear();
    for (std::int64_t product : stale_products_) {
        if (product < 1 || product > largest_dense_id(static_cast<std::int64_t>(by_name_.size()))) {
            return read_everything(db);
        }
        TRY(reload_product(db, product));
    }
    stale_products_.clear();
    if (!renamed_.empty() || !recoded_.empty()) reorder_changed();
    if (lines_changed_) count_lines();
    if (unused_key_bytes_ > keys_.size() / 2) drop_unused_keys();
    return dense_;
}

// The ids in slices of at least kHitsPerReader, one per side connection, read at once like the
// tables' slices in load_all; the products' slices are ordered and merged the same way.
Result<void> ProductLineIndex::load_products(db::Db& db, const std::vector<std::int64_t>& ids) {
    TDM_REQUIRES_LOCK(db);
    clear();
    dense_ = true;
    slot_ids_ = ids;
    products_.resize(ids.size() + 1);
    key_places_.resize(products_.size());
    const unsigned threads = std::clamp(util::usable_cores() / 2, 1u, kMostThreads / 2);
    const std::size_t count = std::clamp<std::size_t>(ids.size() / kHitsPerReader, 1, threads);
    std::vector<std::string> lists(count);
    std::vector<ProductSlice> slices(count);
    for (std::size_t s = 0; s < count; ++s) {
        const std::size_t begin = ids.size() * s / count, end = ids.size() * (s + 1) / count;
        lists[s] = json_id_list(std::span(ids).subspan(begin, end - begin));
        slices[s].from = static_cast<std::int64_t>(begin) + 1;
        slices[s].to = static_cast<std::int64_t>(end) + 1;
    }
    SideReader side = count > 1 ? TRY(side_reader(db)) : SideReader{};
    auto launch = side.apart() ? std::launch::async : std::launch::deferred;
    std::vector<std::vector<VariantRow>> variants(count);
    std::vector<std::future<Result<void>>> reads;
    for (std::size_t s = 0; s < count; ++s) {
        reads.push_back(std::async(launch, [this, &db, &side, &lists, &slices, &variants, s] {
            return side.read(db, [&](db::Db& reader) -> Result<void> {
                {
                    auto stmt = TRY(prepare_listed(reader, kListedProducts, kProductColumns, lists[s]));
                    TRY(read_product_rows(reader, stmt.get(), slices[s]));
                }
                auto stmt = TRY(prepare_listed(reader, kVariantsOfListed, kVariantColumns, lists[s]));
                while (TRY(next_row(reader, stmt.get()))) {
                    int state = sqlite3_column_int(stmt.get(), 2);
                    if (gives_line(state)) {
                        variants[s].push_back(
                            {sqlite3_column_int64(stmt.get(), 0), sqlite3_column_int64(stmt.get(), 1), state});
                    }
                }
                return {};
            });
        }));
    }
    Result<void> outcome;
    for (auto& read : reads) keep_first_failure(outcome, read.get());
    if (!outcome) {
        clear();
        return outcome;
    }
    join_slices(slices);
    order_all(std::move(slices), threads * 2);
    for (auto& rows : variants) {
        // The index of variants by product gives each product's variants in id order.
        std::sort(rows.begin(), rows.end(), [](const VariantRow& a, const VariantRow& b) {
            return a.product != b.product ? a.product < b.product : a.variant < b.variant;
        });
        for (const VariantRow& row : rows) add_variant(slot_of(row.product), row.variant, row.state);
    }
    count_lines();
    loaded_ = true;
    return {};
}

Result<ProductLineIndex::StartingProducts> ProductLineIndex::products_starting_with(db::Db& db,
                                                                                    const std::string& prefix) {
    TDM_REQUIRES_LOCK(db);
    StartingProducts found;
    found.lowest_name = text::ascii_lower(prefix);
    {
        auto named = TRY(db.prepare(kProductsNamedFrom));
        named.bind(1, found.lowest_name);
        bind_end_of_prefix(named, 2, found.lowest_name);
        while (TRY(named.step())) found.ids.push_back(named.get_int(0));
    }
    std::sort(found.ids.begin(), found.ids.end());
    std::vector<std::int64_t> coded_only;  // hit by the code alone
    {
        auto coded = TRY(db.prepare(kProductsCodedFrom));
        coded.bind(1, prefix + "%");
        while (TRY(coded.step())) {
            const std::int64_t id = coded.get_int(0);
            if (!std::binary_search(found.ids.begin(), found.ids.end(), id)) coded_only.push_back(id);
        }
    }
    if (coded_only.size() > kMostNamesReadForBound) {
        found.lowest_name.clear();
    } else if (!coded_only.empty()) {
        auto lowest = TRY(db.prepare(kLowestLoweredName));
        lowest.bind(1, json_id_list(coded_only));
        if (TRY(lowest.step())) found.lowest_name = std::min(found.lowest_name, lowest.get_text(0));
    }
    std::sort(coded_only.begin(), coded_only.end());
    const auto named_end = static_cast<std::ptrdiff_t>(found.ids.size());
    found.ids.insert(found.ids.end(), coded_only.begin(), coded_only.end());
    std::inplace_merge(found.ids.begin(), found.ids.begin() + named_end, found.ids.end());
    return found;
}

void ProductLineIndex::wait_for_read() {
    if (reading_) reading_->done.wait();
}

void ProductLineIndex::release() {
    left_.leave(std::move(reading_));
    util::free_capacity(wanted_file_);
    clear();
    reload_all_ = false;
    dense_ = true;
}

// Everything read again: apart from the caller for a large catalogue (asked for here, started by
// start_wanted_read; the index declines until that read is taken in), else here. A table whose
// ids were too sparse to hold is measured here again, which reads no rows while it stays so.
Result<bool> ProductLineIndex::read_everything(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    if (dense_) {
        if (auto side = TRY(reader_apart(db))) {
            wanted_file_ = side->file;
            return false;
        }
    }
    TRY(load_all(db));
    return dense_;
}

void ProductLineIndex::start_wanted_read(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    if (wanted_file_.empty() || reading_ || db.in_transaction()) return;
    start_read_apart(wanted_file_);
    wanted_file_.clear();
}

// From here every row the connection writes is marked stale (row_written), so whatever the read
// misses of them is read again before the index is used.
void ProductLineIndex::start_read_apart(const std::string& file) {
    clear();
    reload_all_ = false;
    reading_ = std::make_unique<ReadApart>();
    ProductLineIndex* fresh = reading_->fresh.get();
    reading_->done = std::async(std::launch::async,
                                [fresh, side = SideConnection{file}, hold = hold_reads_apart_]() -> Result<void> {
                                    // Low, with the reader threads it starts: on a two-core computer the
                                    // search being typed meanwhile (answered from the tables) must not
                                    // wait behind it.
                                    util::lower_this_thread_priority();
                                    if (hold) hold();
                                    auto reader = TRY(side.open());
                                    TRY(fresh->load_all(*reader));
                                    // A read left while it ordered frees what it read here.
                                    if (fresh->stopping_.load()) fresh->clear();
                                    return {};
                                });
}

// Takes in a finished read, unless a commit by another connection or too many changed rows made
// it useless (the caller then starts another). A read that failed is done again on the caller's
// connection, so that its error reaches the search.
Result<void> ProductLineIndex::take_read_apart(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    std::unique_ptr<ReadApart> read = std::move(reading_);
    Result<void> outcome = read->done.get();
    if (!outcome) return load_all(db);
    if (!reload_all_) adopt(*read->fresh);
    return {};
}

// The fresh index's rows and orders; what this one marked stale meanwhile stays marked.
void ProductLineIndex::adopt(ProductLineIndex& fresh) {
    loaded_ = fresh.loaded_;
    dense_ = fresh.dense_;
    products_ = std::move(fresh.products_);
    key_places_ = std::move(fresh.key_places_);
    keys_ = std::move(fresh.keys_);
    unused_key_bytes_ = fresh.unused_key_bytes_;
    variant_lines_ = std::move(fresh.variant_lines_);
    by_name_ = std::move(fresh.by_name_);
    by_code_ = std::move(fresh.by_code_);
    lines_before_active_ = std::move(fresh.lines_before_active_);
    lines_before_all_ = std::move(fresh.lines_before_all_);
    renamed_ = std::move(fresh.renamed_);
    recoded_ = std::move(fresh.recoded_);
    lines_changed_ = fresh.lines_changed_;
}

std::int64_t ProductLineIndex::slot_of(std::int64_t id) const {
    if (slot_ids_.empty()) return id;
    const auto at = std::lower_bound(slot_ids_.begin(), slot_ids_.end(), id);
    return at != slot_ids_.end() && *at == id ? (at - slot_ids_.begin()) + 1 : 0;
}

const ProductLineIndex::Product* ProductLineIndex::find(std::int64_t id) const {
    if (id < 1 || id >= static_cast<std::int64_t>(products_.size())) return nullptr;
    const Product& product = products_[static_cast<std::size_t>(id)];
    return product.present ? &product : nullptr;
}

bool ProductLineIndex::name_or_code_holds(std::int64_t id, std::string_view word) const {
    return name_key(id).find(word) != std::string_view::npos || code_key(id).find(word) != std::string_view::npos;
}

ProductLineIndex::Range ProductLineIndex::names_starting_with(std::string_view prefix) const {
    auto key = [this](std::uint32_t id) { return name_key(id); };
    auto begin = std::lower_bound(by_name_.begin(), by_name_.end(), prefix,
                                  [&key](std::uint32_t id, std::string_view p) { return key(id) < p; });
    auto end = std::partition_point(begin, by_name_.end(),
                                    [&key, prefix](std::uint32_t id) { return key(id).starts_with(prefix); });
    return {static_cast<std::size_t>(begin - by_name_.begin()), static_cast<std::size_t>(end - by_name_.begin())};
}

ProductLineIndex::Range ProductLineIndex::codes_starting_with(std::string_view prefix) const {
    auto key = [this](std::uint32_t id) { return code_key(id); };
    auto begin = std::lower_bound(by_code_.begin(), by_code_.end(), prefix,
                                  [&key](std::uint32_t id, std::string_view p) { return key(id) < p; });
    auto end = std::partition_point(begin, by_code_.end(),
                                    [&key, prefix](std::uint32_t id) { return key(id).starts_with(prefix); });
    return {static_cast<std::size_t>(begin - by_code_.begin()), static_cast<std::size_t>(end - by_code_.begin())};
}

void ProductLineIndex::clear() {
    loaded_ = false;
    util::free_capacity(slot_ids_);
    util::free_capacity(stale_products_);
    util::free_capacity(stale_variants_);
    // Given back, not kept for reuse: an index read again is read into arrays of the new size,
    // and the old ones would stay resident beside it meanwhile.
    util::free_capacity(products_);
    util::free_capacity(key_places_);
    util::free_capacity(keys_);
    unused_key_bytes_ = 0;
    util::free_capacity(variant_lines_);
    util::free_capacity(by_name_);
    util::free_capacity(by_code_);
    util::free_capacity(lines_before_active_);
    util::free_capacity(lines_before_all_);
    util::free_capacity(renamed_);
    util::free_capacity(recoded_);
    lines_changed_ = false;
}

// Reads both tables at once, each in slices on connections of their own; every product slice is
// ordered by the thread that read it, and the slices are merged while the variants are still
// being read.
Result<void> ProductLineIndex::load_all(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    clear();
    std::int64_t largest = TRY(db.query_int(kLargestProduct)).value_or(0);
    std::int64_t count = TRY(db.query_int(kProductCount)).value_or(0);
    std::int64_t largest_variant = TRY(db.query_int(kLargestVariant)).value_or(0);
    std::int64_t variants = TRY(db.query_int(kVariantCount)).value_or(0);
    // Ids below 1 have no slot (and a variant id 0 would read as "no line").
    dense_ = largest <= largest_dense_id(count) && TRY(db.query_int(kSmallestProduct)).value_or(1) >= 1 &&
             TRY(db.query_int(kSmallestVariant)).value_or(1) >= 1;
    if (!dense_) return {};
    products_.resize(static_cast<std::size_t>(largest) + 1);
    key_places_.resize(products_.size());

    unsigned threads = std::clamp(util::usable_cores(), 1u, kMostThreads);
    std::vector<ProductSlice> product_slices;
    for (Slice slice : slices_of(largest, count, std::max(1u, threads / 2)))
        product_slices.push_back({slice.from, slice.to});
    auto variant_slices = slices_of(largest_variant, variants, std::max(1u, threads / 2));
    // A catalogue read in one slice per table is read quicker on this connection than by opening
    // others (each new connection first reads the whole schema).
    SideReader side = product_slices.size() + variant_slices.size() > 2 ? TRY(side_reader(db)) : SideReader{};
    auto launch = side.apart() ? std::launch::async : std::launch::deferred;

    std::vector<std::future<Result<void>>> product_reads;
    for (ProductSlice& slice : product_slices) {
        product_reads.push_back(std::async(launch, [this, &db, &side, &slice] {
            return side.read(db, [this, &slice](db::Db& reader) { return read_products(reader, slice); });
        }));
    }
    std::vector<std::vector<VariantRow>> variant_rows(variant_slices.size());
    std::vector<std::future<Result<void>>> variant_reads;
    for (std::size_t i = 0; i < variant_slices.size(); ++i) {
        variant_reads.push_back(std::async(launch, [this, &db, &side, &variant_slices, &variant_rows, i] {
            return side.read(db, [&](db::Db& reader) {
                return read_variants(reader, variant_slices[i], stopping_, variant_rows[i]);
            });
        }));
    }
    Result<void> outcome;
    for (auto& read : product_reads) keep_first_failure(outcome, read.get());
    if (outcome) join_slices(product_slices);
    // Places reach 4 GB of keys; half of that is left for keys appended by products read again
    // (drop_unused_keys keeps those below the rest).
    if (outcome && keys_.size() > std::numeric_limits<std::uint32_t>::max() / 2) dense_ = false;
    std::future<void> orders;
    if (outcome && dense_) {
        orders =
            std::async(launch, [this, &product_slices, threads] { order_all(std::move(product_slices), threads); });
    }
    for (auto& read : variant_reads) keep_first_failure(outcome, read.get());
    if (orders.valid()) orders.wait();
    if (!outcome || !dense_) {
        clear();
        return outcome;
    }
    for (const auto& rows : variant_rows) {
        for (const VariantRow& row : rows) add_variant(row.product, row.variant, row.state);
    }
    count_lines();
    loaded_ = true;
    reload_all_ = false;
    return {};
}

// The products of the slice, into their slots; their keys into the slice's own string (placed
// relative to it until join_slices moves them into keys_), and the slice's names and codes in order.
Result<void> ProductLineIndex::read_products(db::Db& db, ProductSlice& slice) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(prepare_scan(db, kProductsBetween, kProductColumns, slice.from, slice.to));
    return read_product_rows(db, stmt.get(), slice);
}

// The rows of a statement giving kProductsBetween's columns.
Result<void> ProductLineIndex::read_product_rows(db::Db& db, sqlite3_stmt* stmt, ProductSlice& slice) {
    TDM_REQUIRES_LOCK(db);
    std::vector<std::uint32_t> ids;
    while (TRY(next_row(db, stmt))) {
        if (stopping_.load(std::memory_order_relaxed)) return read_stopped();
        auto id = static_cast<std::size_t>(slot_of(sqlite3_column_int64(stmt, 0)));
        // Beyond the range measured first: added since, and read again as a changed row. (Slot 0:
        // not one of the products a load_products index reads.)
        if (id == 0 || id >= products_.size()) continue;
        KeyPlace& place = key_places_[id];
        place.at = static_cast<std::uint32_t>(slice.keys.size());
        place.name_size = append_lower(slice.keys, stmt, 1);
        place.code_size = append_lower(slice.keys, stmt, 2);
        int state = sqlite3_column_int(stmt, 3);
        Product& product = products_[id];
        product.present = true;
        product.live = state & kLive;
        product.active = state & kActive;
        product.has_second_name = state & kSecondName;
        ids.push_back(static_cast<std::uint32_t>(id));
    }
    std::string_view keys = slice.keys;
    auto name_of = [this, keys](std::uint32_t id) {
        return keys.substr(key_places_[id].at, key_places_[id].name_size);
    };
    auto code_of = [this, keys](std::uint32_t id) {
        return keys.substr(key_places_[id].at + key_places_[id].name_size, key_places_[id].code_size);
    };
    slice.names = sorted_key_records(ids, name_of);
    slice.codes = sorted_key_records(ids, code_of);
    return {};
}

// The slices' keys appended to keys_ in slice order, and their places moved along.
void ProductLineIndex::join_slices(std::vector<ProductSlice>& slices) {
    for (ProductSlice& slice : slices) {
        auto base = static_cast<std::uint32_t>(keys_.size());
        auto end = std::min<std::int64_t>(slice.to, static_cast<std::int64_t>(products_.size()));
        for (auto id = static_cast<std::size_t>(slice.from); id < static_cast<std::size_t>(end); ++id) {
            if (products_[id].present) key_places_[id].at += base;
        }
        keys_ += slice.keys;
        util::free_capacity(slice.keys);
    }
}

// One variant row that gives a line (see gives_line), in ascending id order per product.
void ProductLineIndex::add_variant(std::int64_t product, std::int64_t variant, int state) {
    if (!find(product)) return;
    Product& entry = products_[static_cast<std::size_t>(product)];
    if (state & kDefault) {
        entry.default_line = variant;
    } else {
        entry.has_variant_lines = true;
        variant_lines_[product].push_back(variant);
    }
}

// Both orders from the slices' sorted names and codes, the name order numbered.
void ProductLineIndex::order_all(std::vector<ProductSlice> slices, unsigned threads) {
    auto name_of = [this](std::uint32_t id) { return name_key(id); };
    auto code_of = [this](std::uint32_t id) { return code_key(id); };
    std::vector<std::vector<KeyRecord>> name_runs, code_runs;
    for (ProductSlice& slice : slices) {
        name_runs.push_back(std::move(slice.names));
        code_runs.push_back(std::move(slice.codes));
    }
    // With one slice there is nothing to merge, and no thread is worth starting.
    unsigned parts = slices.size() > 1 ? std::max(1u, threads / 2) : 1;
    auto codes = std::async(slices.size() > 1 ? std::launch::async : std::launch::deferred,
                            [&] { return merged_key_records(code_runs, code_of, parts); });
    auto names = merged_key_records(name_runs, name_of, parts);
    util::free_capacity(name_runs);
    by_name_.resize(names.size());
    std::uint32_t order = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0 && key_before(names[i - 1], names[i], name_of)) ++order;
        products_[names[i].slot].name_order = order;
        by_name_[i] = names[i].slot;
    }
    util::free_capacity(names);
    auto code_records = codes.get();
    by_code_.resize(code_records.size());
    for (std::size_t i = 0; i < code_records.size(); ++i) by_code_[i] = code_records[i].slot;
}

// Puts the products read again whose name or code changed (or that came or went) in their places,
// and numbers the names again: unchanged neighbours keep their relation, so only the changed
// products' names are compared.
void ProductLineIndex::reorder_changed() {
    auto present = [this](std::uint32_t id) { return products_[id].present; };
    auto name_of = [this](std::uint32_t id) { return name_key(id); };
    auto code_of = [this](std::uint32_t id) { return code_key(id); };
    std::sort(recoded_.begin(), recoded_.end());
    recoded_.erase(std::unique(recoded_.begin(), recoded_.end()), recoded_.end());
    reorder_by_key(by_code_, recoded_, code_of, present);
    recoded_.clear();
    if (renamed_.empty()) return;
    std::sort(renamed_.begin(), renamed_.end());
    renamed_.erase(std::unique(renamed_.begin(), renamed_.end()), renamed_.end());
    reorder_by_key(by_name_, renamed_, name_of, present);
    std::uint32_t order = 0, previous_order = 0;
    bool previous_renamed = false;
    for (std::size_t i = 0; i < by_name_.size(); ++i) {
        std::uint32_t id = by_name_[i];
        bool renamed = std::binary_search(renamed_.begin(), renamed_.end(), id);
        std::uint32_t old_order = products_[id].name_order;
        if (i > 0) {
            bool same =
                renamed || previous_renamed ? name_key(by_name_[i - 1]) == name_key(id) : previous_order == old_order;
            if (!same) ++order;
        }
        products_[id].name_order = order;
        previous_order = old_order;
        previous_renamed = renamed;
    }
    renamed_.clear();
    lines_changed_ = true;
}

// The running line counts along the name order. Each product's count is worked out in id order
// first, so that the walk in name order reads one small number per product.
void ProductLineIndex::count_lines() {
    struct Count {
        std::uint32_t lines = 0;
        bool active = false;
    };
    IdArray<Count> counts(products_.size());
    for (std::size_t id = 1; id < products_.size(); ++id) {
        counts[id] = {static_cast<std::uint32_t>(line_count(static_cast<std::int64_t>(id))), products_[id].active};
    }
    lines_before_all_.assign(by_name_.size() + 1, 0);
    lines_before_active_.assign(by_name_.size() + 1, 0);
    for (std::size_t i = 0; i < by_name_.size(); ++i) {
        const Count& count = counts[by_name_[i]];
        lines_before_all_[i + 1] = lines_before_all_[i] + count.lines;
        lines_before_active_[i + 1] = lines_before_active_[i] + (count.active ? count.lines : 0);
    }
    lines_changed_ = false;
}

// Copies the keys that products point at into a fresh string, leaving out those of products read
// again since.
void ProductLineIndex::drop_unused_keys() {
    std::string kept;
    kept.reserve(keys_.size() - unused_key_bytes_);
    for (std::size_t id = 1; id < products_.size(); ++id) {
        if (!products_[id].present) continue;
        KeyPlace& place = key_places_[id];
        std::string_view both = std::string_view(keys_).substr(place.at, place.name_size + place.code_size);
        place.at = static_cast<std::uint32_t>(kept.size());
        kept += both;
    }
    keys_ = std::move(kept);
    unused_key_bytes_ = 0;
}

Result<void> ProductLineIndex::reload_product(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    auto slot = static_cast<std::size_t>(id);
    if (slot >= products_.size()) {
        // Grown by a sixteenth at least: each growth copies the arrays, and all their room is
        // resident (prefaulted_allocator.h), so neither doubling nor one slot at a time.
        const std::size_t room = std::max(slot + 1, products_.size() + products_.size() / 16);
        products_.reserve(room);
        key_places_.reserve(room);
        products_.resize(slot + 1);
        key_places_.resize(slot + 1);
    }
    const Product before = products_[slot];
    const std::size_t lines_before = line_count(id);
    const std::string name_before(before.present ? name_key(id) : "");
    const std::string code_before(before.present ? code_key(id) : "");
    if (before.present) unused_key_bytes_ += key_places_[slot].name_size + key_places_[slot].code_size;
    products_[slot] = Product{};
    key_places_[slot] = KeyPlace{};
    variant_lines_.erase(id);
    {
        auto row = TRY(db.prepare(kOneProduct));
        row.bind(1, id);
        if (TRY(row.step())) {
            db::RowReader r(row);
            r.integer();  // the id asked for
            std::string name = r.text();
            std::string code = r.text();
            const std::int64_t state = r.integer();
            TRY(r.done("products"));
            KeyPlace& place = key_places_[slot];
            place.at = static_cast<std::uint32_t>(keys_.size());
            place.name_size = static_cast<std::uint32_t>(name.size());
            place.code_size = static_cast<std::uint32_t>(code.size());
            keys_ += text::ascii_lower(name);
            keys_ += text::ascii_lower(code);
            Product& product = products_[slot];
            product.present = true;
            product.live = state & kLive;
            product.active = state & kActive;
            product.has_second_name = state & kSecondName;
        }
    }
    if (products_[slot].present) {
        auto rows = TRY(db.prepare(kVariantsOfProduct));
        rows.bind(1, id);
        while (TRY(rows.step())) {
            db::RowReader r(rows);
            const std::int64_t product = r.integer();
            const std::int64_t variant = r.integer();
            const auto state = static_cast<int>(r.integer());
            TRY(r.done("product_variants"));
            if (gives_line(state)) add_variant(product, variant, state);
        }
    }
    const Product& after = products_[slot];
    bool came_or_went = before.present != after.present;
    if (came_or_went || name_before != name_key(id)) {
        renamed_.push_back(static_cast<std::uint32_t>(id));
    } else {
        products_[slot].name_order = before.name_order;
    }
    if (came_or_went || code_before != code_key(id)) recoded_.push_back(static_cast<std::uint32_t>(id));
    if (before.live != after.live || before.active != after.active || lines_before != line_count(id)) {
        lines_changed_ = true;
    }
    return {};
}

}  // namespace tdm::repo
