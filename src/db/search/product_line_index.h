// What the ranked product search orders and counts, kept in memory: per product whether it is
// live and active, the variants it lists as lines, and its name and code in lower case; and every
// product in name order and in code order, with the running count of lines in name order.
//
// A search text that hits thousands of products would otherwise read every one of them from the
// tables (name, flags, variants) just to order and count the lines, which costs many times the
// full-text lookup that found them. With this index only the lines of the page are read. A name
// or code prefix is a stretch of each order, found by binary search, and the running counts give
// the number of lines of a stretch of names at once, so a short text or an empty one lists in
// microseconds whatever the size of the catalogue.
//
// Invariants:
//  1. Every products or product_variants row the connection writes marks its product stale, and
//     stale products are read again before the index is used; a commit by another connection
//     makes everything stale. Reading happens only outside a transaction, so the index never
//     holds rows that a rollback could take back; inside a transaction with writes pending the
//     index declines and the caller searches the tables.
//  2. Lower case is ASCII only, the way SQLite's NOCASE collation and LIKE fold letters, so
//     ordering and prefix tests here agree with the SQL of the same search.
//  3. Products are kept in a vector indexed by id (ids are row ids, given out in order); a table
//     whose ids leave more gaps than products is left to SQL rather than held in memory.
//  4. A product lists its live, active, non-default variants in id order, or else its live default
//     variant, or nothing; "active" and "default" mean the stored value 1, as the SQL compares.
//  5. The name order and the code order hold every product row, by the byte order of its key;
//     equal names share one name order number. The running line counts follow the name order.
//     All three are brought up to date before the index is used.
//  6. A large catalogue (more than one slice of a table, see kRowsPerReader) is read whole on
//     connections of its own while the caller goes on: refresh declines and asks for the read,
//     the caller starts it once it has answered (by SQL, or on an index of only the products the
//     text hits: products_starting_with, load_products), and the index declines until the read is done.
//     The rows the connection writes from the moment the read starts are marked stale and read
//     again before the index is first used, so a write made during the read is never missed; a
//     commit by another connection, or too many changed rows, meanwhile makes the read useless,
//     and it is started again.
//  7. After release() the index is as a new one: nothing held, no read running or asked for.
//  8. The whole read apart runs at lowered priority and is never waited for here (left_reads.h):
//     release() stops it and leaves it to end on its own.
// REQUIRES: the connection lock, as for every use of the connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/search/left_reads.h"
#include "db/search/prefaulted_allocator.h"
#include "db/search/products_key_order.h"

namespace tdm::repo {

class ProductLineIndex : public db::RowCache {
public:
    ProductLineIndex() = default;
    ProductLineIndex(const ProductLineIndex&) = delete;
    ProductLineIndex& operator=(const ProductLineIndex&) = delete;
    // Stops a read in progress and waits for it, and for those left before.
    ~ProductLineIndex() override;

    // What every hit reads, kept small so that the entries of many hits stay in the processor's
    // caches.
    struct Product {
        std::int64_t default_line = 0;  // the live default variant; 0 when there is none
        // The place of the name among all names (equal names share one), so that ordering
        // thousands of hits by name compares numbers instead of reading their texts.
        std::uint32_t name_order = 0;
        bool present : 1 = false;  // a products row with this id exists
        bool live : 1 = false;     // not deleted
        bool active : 1 = false;
        bool has_variant_lines : 1 = false;
        bool has_second_name : 1 = false;  // its name_2 is not empty, and the keys leave it out
    };
    // Positions [begin, end) in the name order or in the code order.
    struct Range {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    void row_written(std::string_view table, std::int64_t rowid) override;

    // Reads what changed since the last use; false when the index cannot be used now (changes
    // pending inside a transaction, or ids too sparse to hold). `data_version` is the connection's
    // PRAGMA data_version: when another connection has committed since, everything is read again.
    Result<bool> refresh(db::Db& db, std::int64_t data_version);
    // Whether a whole read is asked for or running (invariant 6).
    bool reading() const { return !wanted_file_.empty() || reading_ != nullptr; }
    // Reads only these products (ascending ids, none repeated; many of them on connections of
    // their own, as load_all reads slices), into an index not otherwise used: it lists their lines
    // and orders them among themselves as the whole index would, which is all a search that hits
    // only them needs while the whole index is read. Such an index holds the i-th of `ids` in slot
    // i + 1 rather than at its id, so that its arrays are as long as the list, not as the largest
    // id: every call taking or giving a product id takes or gives its slot (slot_of), and since
    // slots follow id order, whatever is ordered by id is ordered alike by slot.
    Result<void> load_products(db::Db& db, const std::vector<std::int64_t>& ids);
    // The slot of a product of a load_products index, 0 when it was not read; the id itself for
    // an index of every product.
    std::int64_t slot_of(std::int64_t id) const;
    // The products whose name or code starts with a prefix (as the search's statements test them
    // with LIKE), found on the tables' indexes without reading their rows: a short text finds its
    // products while the whole index is read.
    struct StartingProducts {
        std::vector<std::int64_t> ids;  // ascending, each once
        // No product of `ids` has a name whose lower case (as the index of the lowered names holds
        // it) sorts below this: the prefix itself, or a lower name of a product hit by its code
        // alone; empty when too many are hit by the code alone to read their names.
        std::string lowest_name;
    };
    static Result<StartingProducts> products_starting_with(db::Db& db, const std::string& prefix);
    // Starts the whole read the last refresh asked for (invariant 6), if any. Outside a transaction.
    void start_wanted_read(db::Db& db);
    // Waits until a whole read running on connections of its own (invariant 6) has finished; the
    // next refresh takes it in. Returns at once when none runs.
    void wait_for_read();
    // Gives back all the index holds, as when the program has gone idle: a whole read running is
    // left (invariant 8; what it read is thrown away, never taken in), and the next use reads
    // everything as the first use after start does.
    void release();
    // Lets a test hold each whole read apart's thread, before it reads, until `hold` returns.
    void hold_reads_apart(std::function<void()> hold) { hold_reads_apart_ = std::move(hold); }

    // The product with this id, or null.
    const Product* find(std::int64_t id) const;
    // The lines the product lists, whether or not it passes a filter.
    std::span<const std::int64_t> lines(std::int64_t id, const Product& product) const;
    // Whether the product's lines are in a list that does or does not include inactive products.
    static bool listed(const Product& product, bool include_inactive) {
        return product.live && (include_inactive || product.active);
    }
    // A hint to bring the product's entry into the processor's cache before it is read.
    void prefetch(std::int64_t id) const {
        if (id > 0 && id < static_cast<std::int64_t>(products_.size())) __builtin_prefetch(&products_[id]);
    }

    // The name order and the code order: positions 0 to product_count() - 1.
    std::size_t product_count() const { return by_name_.size(); }
    std::int64_t product_at_name(std::size_t position) const { return by_name_[position]; }
    std::int64_t product_at_code(std::size_t position) const { return by_code_[position]; }
    // The positions whose key begins with `prefix` (lower case, as keys are).
    Range names_starting_with(std::string_view prefix) const;
    Range codes_starting_with(std::string_view prefix) const;
    bool name_starts_with(std::int64_t id, std::string_view prefix) const { return name_key(id).starts_with(prefix); }
    // Whether the product's name or code holds `word` (lower case, as keys are), as LIKE finds a
    // word between "%" in either case. Its second name is not kept: has_second_name says whether
    // there is one to test.
    bool name_or_code_holds(std::int64_t id, std::string_view word) const;
    // The lines listed by the products at name positions before `position`.
    std::int64_t lines_before(std::size_t position, bool include_inactive) const {
        return include_inactive ? lines_before_all_[position] : lines_before_active_[position];
    }

private:
    // An array indexed by product id or by name position, made present at once (prefaulted_allocator.h).
    template <typename T>
    using IdArray = std::vector<T, PrefaultedAllocator<T>>;

    // Where a product's keys lie in keys_: the name key, then the code key.
    struct KeyPlace {
        std::uint32_t at = 0;
        std::uint32_t name_size = 0;
        std::uint32_t code_size = 0;
    };

    std::string_view name_key(std::int64_t id) const {
        const KeyPlace& k = key_places_[static_cast<std::size_t>(id)];
        return std::string_view(keys_).substr(k.at, k.name_size);
    }
    std::string_view code_key(std::int64_t id) const {
        const KeyPlace& k = key_places_[static_cast<std::size_t>(id)];
        return std::string_view(keys_).substr(k.at + k.name_size, k.code_size);
    }
    std::size_t line_count(std::int64_t id) const;

    // One slice of the products table as its reader leaves it.
    struct ProductSlice {
        std::int64_t from = 0;  // ids [from, to)
        std::int64_t to = 0;
        std::string keys{};
        std::vector<KeyRecord> names{};  // sorted
        std::vector<KeyRecord> codes{};  // sorted
    };

    // A whole read on connections of its own, and what it reads into.
    struct ReadApart {
        std::unique_ptr<ProductLineIndex> fresh = std::make_unique<ProductLineIndex>();
        std::future<Result<void>> done;
        void stop() { fresh->stopping_ = true; }
        ~ReadApart();
    };

    Result<void> load_all(db::Db& db);
    Result<bool> read_everything(db::Db& db);
    void start_read_apart(const std::string& file);
    Result<void> take_read_apart(db::Db& db);
    void adopt(ProductLineIndex& fresh);
    Result<void> read_products(db::Db& db, ProductSlice& slice);
    Result<void> read_product_rows(db::Db& db, sqlite3_stmt* stmt, ProductSlice& slice);
    void join_slices(std::vector<ProductSlice>& slices);
    Result<void> reload_product(db::Db& db, std::int64_t id);
    void clear();
    void add_variant(std::int64_t product, std::int64_t variant, int state);
    void order_all(std::vector<ProductSlice> slices, unsigned threads);
    void reorder_changed();
    void count_lines();
    void drop_unused_keys();

    bool loaded_ = false;
    bool reload_all_ = false;
    std::string wanted_file_;             // a whole read asked for and not yet started: its file
    std::unique_ptr<ReadApart> reading_;  // a whole read in progress (invariant 6)
    LeftReads<ReadApart> left_;           // whole reads no longer wanted (invariant 8)
    std::function<void()> hold_reads_apart_;
    std::atomic<bool> stopping_ = false;  // set on a fresh index whose read is to end early
    std::int64_t data_version_ = 0;
    bool dense_ = true;  // ids leave few gaps, so a vector indexed by id stays small
    std::unordered_set<std::int64_t> stale_products_;
    std::unordered_set<std::int64_t> stale_variants_;
    // The ids of a load_products index by slot (slot i + 1 holds slot_ids_[i]); empty when slots are ids.
    std::vector<std::int64_t> slot_ids_;
    IdArray<Product> products_;         // by id
    IdArray<KeyPlace> key_places_;      // by id, beside products_
    std::string keys_;                  // every key; a product read again appends its keys
    std::size_t unused_key_bytes_ = 0;  // bytes of keys_ that no product points at any more
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> variant_lines_;  // by product id, ascending
    std::vector<std::uint32_t> by_name_;                                         // product ids in name order
    std::vector<std::uint32_t> by_code_;                                         // product ids in code order
    IdArray<std::uint32_t> lines_before_active_;  // by name position, size by_name_.size() + 1
    IdArray<std::uint32_t> lines_before_all_;
    // Products read again since the orders were made whose name or code changed, or that came or went.
    std::vector<std::uint32_t> renamed_;
    std::vector<std::uint32_t> recoded_;
    bool lines_changed_ = false;  // line counts changed since they were added up
};

}  // namespace tdm::repo
