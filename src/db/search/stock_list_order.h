// The stock list's variants in list order, kept in memory: every live variant of a live stock
// product, by product name ignoring ASCII case and then variant id, with the texts the list's
// search looks at, the product's reorder point and whether it is active, and the variant's cost.
//
// Ordering 100,000 names in SQL for every page costs many times a page's own rows; with this
// order a page is a stretch of a vector and a search a pass over it. A product or variant saved
// afterwards is read again on its own and merged back in, so a save does not cost a new order.
//
// Invariants:
//  1. Every products or product_variants row the connection writes (also in a transaction later
//     rolled back) marks that product or variant stale; before the order is used, the entries of
//     stale products and variants are dropped and read again from the tables.
//  2. Stale marks are cleared only by a use outside a transaction, so a row patched in while a
//     transaction was open is read once more after it ends, whether it was committed or rolled
//     back. An order read whole inside a transaction is read whole again at the next use.
//  3. A commit by another connection (the caller's PRAGMA data_version moves), or more stale rows
//     than kMostStaleRows, has the whole order read again.
//  4. Texts are kept with their ASCII letters lowered, the way SQLite's LIKE and NOCASE fold
//     them, so the search and the order here match what the same search and order in SQL give.
//  5. An order of more than kRowsReadInPlace variants is read whole on a connection of its own
//     while the caller goes on (ready() asks for it, start_wanted_read() starts it once the caller
//     has answered from the tables, so that the read does not slow that answer down).
//     Rows the connection writes from the moment that read starts are marked stale and patched
//     in when it is taken, so a write made during the read is never missed; a commit by another
//     connection meanwhile makes the read useless, and it is done again.
//  6. The read apart runs at lowered priority and is never waited for here (left_reads.h): a use
//     that needs the entries before it has finished, or a release, stops it and leaves it.
// REQUIRES: the connection lock, as for every use of the connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/search/left_reads.h"
#include "db/search/side_connection.h"

namespace tdm::repo {

// One entry per listed variant: a million of them are held at once, so the five texts share one
// string rather than taking five (with a heap block for each long one).
struct StockListEntry {
    std::int64_t variant_id = 0;
    std::int64_t product_id = 0;
    std::int64_t reorder_point_milli = 0;
    std::int64_t cost_paisa = 0;
    // The name, second name and product code ASCII-lowered, the SKU too, and the barcode as stored
    // (compared exactly), one after another; ends[i] is where the i-th of the first four ends.
    std::string texts;
    std::uint32_t ends[4] = {};
    bool is_active = true;  // the product's is_active is 1

    std::string_view name() const { return text(0); }
    std::string_view name2() const { return text(1); }
    std::string_view code() const { return text(2); }
    std::string_view sku() const { return text(3); }
    std::string_view barcode() const { return text(4); }

private:
    std::string_view text(int i) const {
        const std::size_t begin = i == 0 ? 0 : ends[i - 1];
        const std::size_t end = i == 4 ? texts.size() : ends[i];
        return std::string_view(texts).substr(begin, end - begin);
    }
};

class StockListOrder : public db::RowCache {
public:
    // Beyond this many stale rows, reading the whole order again is quicker than patching it.
    static constexpr std::size_t kMostStaleRows = 2000;
    // Up to this many variants (by largest id) the whole order is read in place when needed.
    static constexpr std::int64_t kRowsReadInPlace = 50'000;

    StockListOrder() = default;
    StockListOrder(const StockListOrder&) = delete;
    StockListOrder& operator=(const StockListOrder&) = delete;
    // Stops a read in progress and waits for it, and for those left before.
    ~StockListOrder() override;

    void row_written(std::string_view table, std::int64_t rowid) override;

    // Whether entries() answers now without reading the whole order on the caller's connection.
    // False while a whole read runs apart or is asked for (invariant 5), and while a large order
    // is due inside a transaction: the caller answers from the tables then.
    Result<bool> ready(db::Db& db);
    // Starts the whole read the last ready() asked for, if any.
    void start_wanted_read();
    // The entries in list order, brought up to date first: a read apart not yet finished is left
    // and the order read here (invariant 6).
    Result<const std::vector<StockListEntry>*> entries(db::Db& db);
    // Moves on whenever the entries change, so that figures drawn from them can be kept until then.
    std::uint64_t generation() const { return generation_; }
    // Gives back every entry, as when the program has gone idle: a read apart running is left
    // (invariant 6), never taken in, and the next use reads the whole order as the first use
    // after start does. The generation goes on from where it was.
    void release();

    // Lets a test read small orders apart too.
    void read_apart_above(std::int64_t rows) { read_apart_above_ = rows; }
    // Lets a test hold each read apart's thread, before it reads, until `hold` returns.
    void hold_reads_apart(std::function<void()> hold) { hold_reads_apart_ = std::move(hold); }

private:
    struct ReadApart {
        std::atomic<bool> stopping = false;
        std::future<Result<std::vector<StockListEntry>>> done;
        void stop() { stopping = true; }
        ~ReadApart();
    };

    Result<void> follow_data_version(db::Db& db);
    Result<void> take_read_apart(db::Db& db);
    Result<void> read_all(db::Db& db);
    Result<void> patch(db::Db& db);

    std::int64_t read_apart_above_ = kRowsReadInPlace;
    std::optional<SideConnection> wanted_;  // a read apart asked for and not yet started
    std::unique_ptr<ReadApart> reading_;
    LeftReads<ReadApart> left_;
    std::function<void()> hold_reads_apart_;
    bool read_all_ = true;
    std::int64_t data_version_ = -1;
    std::uint64_t generation_ = 0;
    std::unordered_set<std::int64_t> stale_products_;
    std::unordered_set<std::int64_t> stale_variants_;
    std::vector<StockListEntry> entries_;
};

}  // namespace tdm::repo
