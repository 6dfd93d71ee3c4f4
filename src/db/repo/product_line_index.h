// What the ranked product search sorts and counts, kept in memory: per product its name and code
// in lower case, whether it is live and active, and the variants it lists as lines.
//
// A search text that hits thousands of products would otherwise read every one of them from the
// tables (name, flags, variants) just to order and count the lines, which costs many times the
// full-text lookup that found them. With this index only the lines of the page are read.
//
// Invariants:
//  1. Every products or product_variants row the connection writes marks its product stale, and
//     stale products are read again before the index is used. Reading happens only outside a
//     transaction, so the index never holds rows that a rollback could take back; inside a
//     transaction with writes pending the index declines and the caller searches the tables.
//  2. Lower case is ASCII only, the way SQLite's NOCASE collation and LIKE fold letters, so
//     ordering and prefix tests here agree with the SQL of the same search.
//  3. Products are kept in a vector indexed by id (ids are row ids, given out in order); a table
//     whose ids leave more gaps than products is left to SQL rather than held in memory.
//  4. A product lists its live, active, non-default variants in id order, or else its live default
//     variant, or nothing.
//  5. Name orders follow the byte order of the name keys; after a product is added or renamed all
//     of them are worked out again before the index is used (a removed product leaves a gap, which
//     keeps the others in order).
// REQUIRES: the connection lock, as for every use of the connection.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "db/connection.h"
#include "core/result.h"

namespace tdm::repo {

class ProductLineIndex : public db::RowCache {
public:
    // What every hit reads, kept small so that the entries of many hits stay in the processor's
    // caches.
    struct Product {
        std::int64_t id = 0;
        // The place of the name key among all names (equal names share one), so that ordering
        // thousands of hits by name compares numbers instead of reading their strings.
        std::uint32_t name_order = 0;
        std::int64_t default_line = 0;  // the live default variant; 0 when there is none
        bool live = false;              // not deleted
        bool active = false;
        bool has_variant_lines = false;
    };
    // The rest, read for ordering the names, prefix tests and products with variants.
    struct ProductText {
        std::string name_key;                     // the name, ASCII letters in lower case
        std::string code_key;                     // the code, likewise
        std::vector<std::int64_t> variant_lines;  // live, active, non-default variants, ascending
    };

    void row_written(std::string_view table, std::int64_t rowid) override;

    // Reads what changed since the last use; false when the index cannot be used now (changes
    // pending inside a transaction, or ids too sparse to hold).
    Result<bool> refresh(db::Db& db);

    const Product* find(std::int64_t id) const;
    // For a product that find() gives.
    const ProductText& text(const Product& product) const { return texts_[static_cast<std::size_t>(product.id)]; }
    std::span<const std::int64_t> lines(const Product& product) const;
    // A hint to bring the product's entry into the processor's cache before it is read.
    void prefetch(std::int64_t id) const {
        if (id > 0 && id < static_cast<std::int64_t>(products_.size())) __builtin_prefetch(&products_[id]);
    }
    // Every product, by id; entries of ids without a product have id 0.
    const std::vector<Product>& products() const { return products_; }

private:
    Result<void> load_all(db::Db& db);
    Result<void> reload_product(db::Db& db, std::int64_t id);
    void add_product(const db::Stmt& row);
    void add_variant(const db::Stmt& row);
    void order_names();

    bool loaded_ = false;
    bool reload_all_ = false;
    bool names_unordered_ = false;  // a product was added or renamed since the names were ordered
    bool dense_ = true;  // ids leave few gaps, so a vector indexed by id stays small
    std::unordered_set<std::int64_t> stale_products_;
    std::unordered_set<std::int64_t> stale_variants_;
    std::vector<Product> products_;
    std::vector<ProductText> texts_;  // beside products_, by id
};

}  // namespace tdm::repo
