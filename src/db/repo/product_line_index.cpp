/*
 * Keeps each product's lower-cased name and code, flags and variant lines in memory, in step with
 * the tables. row_written() only notes ids; refresh() later turns them into reads, product by
 * product or through load_all(), and has to return true before find(), text() or lines() is relied
 * on. products_ and texts_ run in parallel, indexed by product id, so they are resized together.
 * Both ways of loading call add_product() before add_variant(), since a variant needs its
 * product's entry in place, and names are ordered last.
 */
#include "db/repo/product_line_index.h"

#include <algorithm>
#include <utility>

#include "util/text.h"

namespace tdm::repo {

namespace {

// Past this many changed rows (an import, an industry change) reading everything is quicker
// than reading each product again.
constexpr std::size_t kMostStaleRows = 1000;

// Deleted rows count too, because they take up slots in the vector just as live ones do.
constexpr const char* kIdRange = "SELECT COALESCE(MAX(id), 0), COUNT(*) FROM products";
constexpr const char* kAllProducts = "SELECT id, name, code, deleted_at IS NULL, is_active FROM products";
constexpr const char* kOneProduct = "SELECT id, name, code, deleted_at IS NULL, is_active FROM products WHERE id = ?1";
// The order by id is what keeps variant_lines ascending, since add_variant() only appends.
constexpr const char* kAllVariants =
    "SELECT product_id, id, is_default, is_active, deleted_at IS NULL FROM product_variants ORDER BY id";
constexpr const char* kVariantsOfProduct =
    "SELECT product_id, id, is_default, is_active, deleted_at IS NULL FROM product_variants WHERE product_id = ?1 "
    "ORDER BY id";
constexpr const char* kProductOfVariant = "SELECT product_id FROM product_variants WHERE id = ?1";

// The largest id a vector indexed by id may hold for this many products.
std::int64_t largest_dense_id(std::int64_t products) { return 2 * products + 10000; }

// Packs the first eight bytes with the first one highest, so comparing two numbers gives the same
// order as comparing the bytes. A shorter text is filled up with zeros: "ab" becomes
// 0x6162000000000000, which is below "abc" at 0x6162630000000000. Equal numbers prove nothing
// about the rest of the texts.
std::uint64_t leading_bytes(std::string_view text) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        value = (value << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    }
    return value;
}

}  // namespace

// The span points into the index itself, at variant_lines or at the product's own default_line, so
// it must not outlive the next refresh(), and the product must be the entry that find() gave, not
// a copy that goes away.
std::span<const std::int64_t> ProductLineIndex::lines(const Product& product) const {
    if (product.has_variant_lines) return text(product).variant_lines;
    if (product.default_line != 0) return {&product.default_line, 1};
    return {};
}

void ProductLineIndex::row_written(std::string_view table, std::int64_t rowid) {
    // Before the first load, or with a full reload already due, single ids add nothing: load_all()
    // will read every row.
    if (!loaded_ || reload_all_) return;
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

// With nothing stale the index can be used even inside a transaction; only a needed read is put
// off there. The marks stay in place when it declines, so the next call outside the transaction
// catches up.
Result<bool> ProductLineIndex::refresh(db::Db& db) {
    bool stale = !loaded_ || reload_all_ || !stale_products_.empty() || !stale_variants_.empty();
    if (!stale) return dense_;
    if (db.in_transaction()) return false;
    if (!loaded_ || reload_all_) {
        TRY(load_all(db));
        return dense_;
    }
    for (std::int64_t variant : stale_variants_) {
        auto product = TRY(db.query_int(kProductOfVariant, variant));
        if (!product) {  // a variant row gone for good: its product is unknown, so read everything
            TRY(load_all(db));
            return dense_;
        }
        // Variants are turned into their products first, so a product with several changed
        // variants is read once.
        stale_products_.insert(*product);
    }
    stale_variants_.clear();
    for (std::int64_t product : stale_products_) {
        // An id far beyond the vector would make add_product() grow it without limit, so
        // load_all() decides afresh whether the ids are dense enough.
        if (product < 1 || product > largest_dense_id(static_cast<std::int64_t>(products_.size()))) {
            TRY(load_all(db));
            return dense_;
        }
        TRY(reload_product(db, product));
    }
    stale_products_.clear();
    // Names are sorted once, after all stale products are in, rather than once for each renamed
    // product.
    if (names_unordered_) order_names();
    return dense_;
}

const ProductLineIndex::Product* ProductLineIndex::find(std::int64_t id) const {
    // Slot 0 stands for no product, and an id inside the vector may still be a gap, which the
    // comparison of ids below finds out.
    if (id < 1 || id >= static_cast<std::int64_t>(products_.size())) return nullptr;
    const Product& product = products_[static_cast<std::size_t>(id)];
    return product.id == id ? &product : nullptr;
}

Result<void> ProductLineIndex::load_all(db::Db& db) {
    // Cleared first, so that a read failing halfway leaves the index unloaded and the next
    // refresh() starts over instead of using half of the rows.
    loaded_ = false;
    products_.clear();
    texts_.clear();
    stale_products_.clear();
    stale_variants_.clear();
    {
        auto range = TRY(db.prepare(kIdRange));
        TRY(range.step());
        // With 500 products the largest id may be 2 * 500 + 10000 = 11000. At 11001 the index
        // stays empty and unloaded, so each later refresh() outside a transaction measures the ids
        // again.
        dense_ = range.get_int(0) <= largest_dense_id(range.get_int(1));
        if (!dense_) return {};
        products_.resize(static_cast<std::size_t>(range.get_int(0)) + 1);
        texts_.resize(products_.size());
    }
    {
        auto rows = TRY(db.prepare(kAllProducts));
        while (TRY(rows.step())) add_product(rows);
    }
    {
        auto rows = TRY(db.prepare(kAllVariants));
        while (TRY(rows.step())) add_variant(rows);
    }
    order_names();
    loaded_ = true;
    reload_all_ = false;
    return {};
}

Result<void> ProductLineIndex::reload_product(db::Db& db, std::int64_t id) {
    std::string old_name_key;
    std::uint32_t old_name_order = 0;
    if (const Product* known = find(id)) {
        // The old key is moved out before the slot is wiped, to be compared with the new one: if
        // the name is unchanged, its old place among the names still holds and no sort is needed.
        old_name_key = std::move(texts_[static_cast<std::size_t>(id)].name_key);
        old_name_order = known->name_order;
    } else {
        names_unordered_ = true;  // a product the index has not held yet
    }
    if (id < static_cast<std::int64_t>(products_.size())) {
        // Wiping the slot first drops the old variant lines, which would otherwise be appended to
        // a second time, and leaves a proper gap when the row no longer exists.
        products_[static_cast<std::size_t>(id)] = Product{};
        texts_[static_cast<std::size_t>(id)] = ProductText{};
    }
    {
        auto row = TRY(db.prepare(kOneProduct));
        row.bind(1, id);
        if (!TRY(row.step())) return {};
        add_product(row);
    }
    // Taken only now, because add_product() may have resized the vector and moved its entries.
    Product& product = products_[static_cast<std::size_t>(id)];
    if (texts_[static_cast<std::size_t>(id)].name_key == old_name_key) {
        product.name_order = old_name_order;
    } else {
        names_unordered_ = true;
    }
    auto rows = TRY(db.prepare(kVariantsOfProduct));
    rows.bind(1, id);
    while (TRY(rows.step())) add_variant(rows);
    return {};
}

// One product row (id, name, code, live, active).
void ProductLineIndex::add_product(const db::Stmt& row) {
    auto slot = static_cast<std::size_t>(row.get_int(0));
    if (slot >= products_.size()) {
        products_.resize(slot + 1);
        texts_.resize(slot + 1);
    }
    ProductText& text = texts_[slot];
    text.name_key = text::ascii_lower(row.get_text(1));
    text.code_key = text::ascii_lower(row.get_text(2));
    Product& product = products_[slot];
    product.id = row.get_int(0);
    product.live = row.get_bool(3);
    product.active = row.get_bool(4);
}

// One variant row (product_id, id, is_default, is_active, live); rows come in ascending id order.
void ProductLineIndex::add_variant(const db::Stmt& row) {
    // Variants without a product entry and deleted variants are passed over. An inactive default
    // variant is still kept as default_line; activity is asked only of the others.
    if (!find(row.get_int(0)) || !row.get_bool(4)) return;
    auto slot = static_cast<std::size_t>(row.get_int(0));
    std::int64_t id = row.get_int(1);
    if (row.get_bool(2)) {
        products_[slot].default_line = id;
    } else if (row.get_bool(3)) {
        products_[slot].has_variant_lines = true;
        texts_[slot].variant_lines.push_back(id);
    }
}

// Sorts every product by name key, with the leading bytes as a number settling most comparisons.
void ProductLineIndex::order_names() {
    std::vector<std::pair<std::uint64_t, std::size_t>> by_name;  // (leading bytes, slot)
    by_name.reserve(products_.size());
    for (std::size_t slot = 0; slot < products_.size(); ++slot) {
        if (products_[slot].id != 0) by_name.emplace_back(leading_bytes(texts_[slot].name_key), slot);
    }
    const auto name_of = [this](std::size_t slot) -> const std::string& { return texts_[slot].name_key; };
    std::sort(by_name.begin(), by_name.end(), [&name_of](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return name_of(a.second) < name_of(b.second);
    });
    std::uint32_t order = 0;
    for (std::size_t i = 0; i < by_name.size(); ++i) {
        // The number rises only when the name changes, so "axle", "bolt", "bolt", "nut" get 0, 1,
        // 1, 2.
        if (i > 0 && name_of(by_name[i].second) != name_of(by_name[i - 1].second)) ++order;
        products_[by_name[i].second].name_order = order;
    }
    names_unordered_ = false;
}

}  // namespace tdm::repo
