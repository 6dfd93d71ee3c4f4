#include "db/search/products_search.h"

#include <sqlite3.h>

#include <algorithm>
#include <type_traits>
#include <unordered_map>

#include "core/money.h"
#include "core/page.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/row_reader.h"
#include "db/search/hits_lowest_name.h"
#include "db/search/json_id_list.h"
#include "db/search/name_hit_bound.h"
#include "db/search/product_line_index.h"
#include "db/search/product_lines_sql.h"
#include "db/search/products_line_listing.h"
#include "db/search/products_name_walk.h"
#include "db/search/products_row_cache.h"
#include "db/search/search_words.h"
#include "util/joined.h"
#include "util/text.h"

namespace tdm::repo {

namespace {

// While the whole line index is read, a search hitting fewer products than this is left to the
// statements, which list so few quicker than an index of them is made.
constexpr std::size_t kManyHits = 10'000;
// While the whole line index is read, a short text hitting at most this many products has their
// names read and is put in order by them: few hits may lie anywhere in the name order (names of
// products hit by their code alone), where a walk would pass every name between them, while a
// name read costs about ten steps of the walk.
constexpr std::size_t kFewNamedHits = 2'000;

constexpr std::string_view kCategoryJoin = " LEFT JOIN categories c ON c.id = p.category_id ";
constexpr std::string_view kRowJoins =
    " LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN brands b ON b.id = p.brand_id "
    "LEFT JOIN units u ON u.id = p.unit_id LEFT JOIN tyre_specs t ON t.product_id = p.id ";
constexpr std::string_view kHitJoin =
    "JOIN (SELECT id AS hit_id, MIN(rank) AS hit_rank FROM hits GROUP BY id) h ON h.hit_id = p.id";
constexpr std::string_view kProductStock =
    "(SELECT COALESCE(SUM(s.qty_milli), 0) FROM stock_levels s JOIN product_variants sv ON sv.id = s.variant_id "
    "WHERE sv.product_id = p.id)";

// The row columns, in the order row_from reads them; between the two parts stands the
// cost column, or NULL for users who may not see purchase prices. The sale price is looked up
// only for a product whose sale unit differs from its base unit (the lookup finds nothing else).
constexpr std::string_view kColumnsBeforeCost =
    "p.id, v.id AS variant_id, p.kind, p.name, p.name_2, p.code, v.barcode, p.category_id, c.name AS category_name, "
    "b.name AS brand_name, u.code AS unit_code, COALESCE(u.is_fractional, 0) AS is_fractional, p.sale_unit_id, "
    "CASE WHEN p.sale_unit_id <> p.unit_id THEN (SELECT COALESCE(uc.sale_price_paisa, "
    "(v.retail_price_paisa * uc.factor_milli + 500) / 1000) FROM unit_conversions uc WHERE uc.product_id = p.id "
    "AND uc.from_unit_id = p.sale_unit_id AND uc.to_unit_id = p.unit_id AND uc.sellable = 1 LIMIT 1) END "
    "AS sale_price_paisa, v.retail_price_paisa, v.discounted_price_paisa, ";
constexpr std::string_view kCostColumn = "v.cost_paisa AS cost_paisa";
constexpr std::string_view kNoCostColumn = "NULL AS cost_paisa";
// A line's part number is the oldest of kind "part", else the oldest of any kind: two lookups in
// id order, which cost far less per line than sorting the product's numbers.
constexpr std::string_view kColumnsAfterCost =
    ", CASE WHEN v.is_default = 1 THEN (SELECT COALESCE(SUM(s.qty_milli), 0) FROM stock_levels s "
    "JOIN product_variants sv ON sv.id = s.variant_id WHERE sv.product_id = p.id) "
    "ELSE (SELECT COALESCE(SUM(s.qty_milli), 0) FROM stock_levels s WHERE s.variant_id = v.id) END AS stock_milli, "
    "p.reorder_point_milli, p.is_active, p.oil_grade, t.width, t.profile, t.rim, "
    "COALESCE((SELECT pn.number FROM part_numbers pn WHERE pn.product_id = p.id AND pn.kind = 'part' "
    "ORDER BY pn.id LIMIT 1), (SELECT pn.number FROM part_numbers pn WHERE pn.product_id = p.id ORDER BY pn.id LIMIT "
    "1)) "
    "AS part_number, p.rack_location, "
    "CASE WHEN v.is_default = 1 THEN '' ELSE TRIM(v.option1_value || CASE WHEN v.option1_value <> '' "
    "AND v.option2_value <> '' THEN ' / ' ELSE '' END || v.option2_value) END AS variant_label";
// The same columns for the lines of a page, whose stock and part numbers are read afterwards for
// all of the page's products at once (read_stock, read_part_numbers); in the stock column stands
// whether the line is the default variant's, and the part number column is empty.
constexpr std::string_view kPageColumnsAfterCost =
    ", v.is_default = 1 AS default_line, p.reorder_point_milli, p.is_active, p.oil_grade, t.width, t.profile, t.rim, "
    "NULL AS part_number, p.rack_location, "
    "CASE WHEN v.is_default = 1 THEN '' ELSE TRIM(v.option1_value || CASE WHEN v.option1_value <> '' "
    "AND v.option2_value <> '' THEN ' / ' ELSE '' END || v.option2_value) END AS variant_label";

std::string ascii_digits(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    return digits;
}

// Values numbered in the order they are added; each fragment names its own by number.
class Params {
public:
    std::string add(SearchParam value) {
        values_.push_back(std::move(value));
        return "?" + std::to_string(values_.size());
    }
    std::vector<SearchParam> take() { return std::move(values_); }

private:
    std::vector<SearchParam> values_;
};

// The hits that keys find: exact code, barcode or SKU, part number, tyre size.
std::vector<std::string> key_hit_fragments(Params& params, const std::string& q) {
    std::vector<std::string> hits;
    std::string text = params.add(q);
    // The text is never empty here, so "<> ''" changes no answer; it lets the partial barcode and
    // sku indexes serve the lookup instead of a scan of every variant.
    hits.push_back("SELECT id, 0 AS rank FROM products WHERE code = " + text +
                   " COLLATE NOCASE UNION ALL SELECT product_id, 0 FROM product_variants WHERE (barcode = " + text +
                   " AND barcode <> '') OR (sku = " + text + " COLLATE NOCASE AND sku <> '')");
    std::string part_key = money::normalize_code(q);
    if (part_key.size() >= 3) {
        hits.push_back("SELECT product_id, 0 FROM part_numbers WHERE number_key = " + params.add(part_key));
    }
    std::string digits = ascii_digits(q);
    if (digits.size() == 6 || digits.size() == 7) {
        hits.push_back("SELECT product_id, 1 FROM tyre_specs WHERE size_key = " + params.add(digits));
    }
    return hits;
}

// " AND" the test of each short word's contains-pattern (search_words) on the name, the second name
// or the code of the product "n".
std::string short_words_test(Params& params, const std::vector<std::string>& patterns) {
    std::string test;
    for (const auto& pattern : patterns) {
        std::string k = params.add(pattern);
        test += " AND (n.name LIKE " + k + " ESCAPE '\\' OR n.name_2 LIKE " + k + " ESCAPE '\\' OR n.code LIKE " + k +
                " ESCAPE '\\')";
    }
    return test;
}

// The name text hits through the full-text index; none when no word has 3 characters. With
// `with_names`, a text with short words, whose test reads each product hit, also gives its name.
std::optional<std::string> name_hit_fragment(Params& params, const std::string& q, bool with_names = false) {
    auto match = fts_match_query(q);
    if (!match) return std::nullopt;
    auto patterns = search_words(q);
    std::string name_hit = "SELECT f.rowid, 2";
    if (with_names && !patterns.empty()) name_hit += ", n.name";
    name_hit += " FROM products_fts f ";
    // Every indexed row is a product row (the triggers keep them in step), so the product is
    // read only when short words must be tested against it, and then from the index of its texts
    // alone: the planner, without statistics, would read the table's far larger rows.
    if (!patterns.empty()) name_hit += "JOIN products n INDEXED BY idx_products_texts ON n.id = f.rowid ";
    name_hit += "WHERE products_fts MATCH " + params.add(*match);
    return name_hit + short_words_test(params, patterns);
}

std::vector<std::string> hit_fragments(Params& params, const std::string& q) {
    std::vector<std::string> hits = key_hit_fragments(params, q);
    if (auto name_hit = name_hit_fragment(params, q)) {
        hits.push_back(std::move(*name_hit));
    } else {
        // A prefix of name or code; the text's own "%" and "_" are dropped, not matched.
        std::string prefix = params.add(strip_like_wildcards(q) + "%");
        hits.push_back("SELECT id, 2 FROM products WHERE name LIKE " + prefix + " OR code LIKE " + prefix);
    }
    return hits;
}

std::vector<std::string> filter_conditions(Params& params, const ProductFilter& f) {
    std::vector<std::string> conditions{"p.deleted_at IS NULL"};
    if (!f.includeInactive) conditions.push_back("p.is_active = 1");
    if (f.categoryId) {
        std::string n = params.add(*f.categoryId);
        conditions.push_back("(p.category_id = " + n + " OR c.parent_id = " + n + ")");
    }
    if (f.kind) conditions.push_back("p.kind = " + params.add(std::string(to_text(*f.kind))));
    if (f.fits) {
        std::string make = text::trim(f.fits->make);
        if (!make.empty()) {
            std::string a = params.add(make);
            std::string b = params.add(text::trim(f.fits->model));
            std::string c = params.add(f.fits->year ? SearchParam(*f.fits->year) : SearchParam());
            conditions.push_back(
                "EXISTS (SELECT 1 FROM part_compatibility pc WHERE pc.product_id = p.id AND pc.make = " + a +
                " COLLATE NOCASE AND (pc.model = '' OR " + b + " = '' OR pc.model = " + b + " COLLATE NOCASE) AND (" +
                c + " IS NULL OR ((pc.year_from IS NULL OR pc.year_from <= " + c +
                ") AND (pc.year_to IS NULL OR pc.year_to >= " + c + "))))");
        }
    }
    if (f.quickSale) conditions.push_back("p.quick_sale = 1");
    if (f.lowStock) {
        conditions.push_back("p.kind = 'stock' AND " + std::string(kProductStock) + " <= p.reorder_point_milli");
    }
    return conditions;
}

void bind_params(db::Stmt& stmt, const std::vector<SearchParam>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        int index = static_cast<int>(i + 1);
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
                    stmt.bind(index, std::nullopt);
                } else {
                    stmt.bind(index, v);
                }
            },
            params[i]);
    }
}

// The columns before the last of both kinds of rows statements, which give the stock and part
// number columns differently: a page of given lines has whether the line is the default variant's
// in the stock column and no part number.
struct RowColumns {
    ProductRow row;
    std::int64_t stock_column = 0;
    std::optional<std::string> part_number;
};

// Reads the columns in their order, up to the last (the total or the page position).
RowColumns row_from(db::RowReader& c, bool show_costs) {
    RowColumns out;
    ProductRow& r = out.row;
    r.id = c.integer();
    r.variantId = c.integer();
    r.kind = product_kind_from_text(c.text());
    r.name = c.text();
    r.name2 = c.text();
    r.code = c.text();
    r.barcode = c.text();
    r.categoryId = c.opt_integer();
    r.categoryName = c.opt_text();
    r.brandName = c.opt_text();
    r.unitCode = c.opt_text();
    r.isFractional = c.flag();
    const auto sale_unit_id = c.opt_integer();
    r.salePricePaisa = c.opt_integer();
    if (r.salePricePaisa) r.saleUnitId = sale_unit_id;
    r.retailPricePaisa = c.integer();
    r.discountedPricePaisa = c.opt_integer();
    const auto cost = c.opt_integer();
    if (show_costs) r.costPaisa = cost;
    out.stock_column = c.integer();
    r.reorderPointMilli = c.integer();
    r.isActive = c.flag();
    r.oilGrade = c.text();
    const auto width = c.opt_integer();
    const auto profile = c.opt_integer();
    const auto rim = c.opt_integer();
    r.tyreSize = tyre_size_text(width, profile, rim);
    out.part_number = c.opt_text();
    r.rackLocation = c.text();
    r.variantLabel = c.text();
    return out;
}

// The page size and offset are part of the rows statement's text. The first page, which every
// keystroke of a search box asks for, is kept prepared; later pages (paging, the export's growing
// offsets) are prepared for their one use so that they do not fill the statement cache.
Result<db::Stmt> prepare_rows(db::Db& db, const std::string& sql, bool first_page) {
    if (first_page) return db.prepare(sql);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    if (rc != SQLITE_OK) return db.last_error();
    return db::Stmt(&db, raw, nullptr);
}

// The lines of a page, read by variant id, each with its position in the list given (which puts
// the rows in order without a sort in SQL).
constexpr std::string_view kLinesByVariant =
    ", j.key AS page_position FROM json_each(?1) j JOIN product_variants v ON v.id = j.value "
    "JOIN products p ON p.id = v.product_id";
// The stock rows of every variant of the page's products, and their part numbers.
constexpr const char* kStockOfProducts =
    "SELECT sv.product_id, sv.id, s.qty_milli, s.id FROM json_each(?1) j "
    "JOIN product_variants sv ON sv.product_id = j.value JOIN stock_levels s ON s.variant_id = sv.id";
constexpr const char* kPartNumbersOfProducts =
    "SELECT pn.product_id, pn.kind = 'part', pn.id, pn.number FROM json_each(?1) j "
    "JOIN part_numbers pn ON pn.product_id = j.value";

// Whether the line index can answer the filter: text, inactive products and paging only; the
// other conditions need the tables.
bool index_serves(const ProductFilter& f) {
    bool fits = f.fits && !text::trim(f.fits->make).empty();
    return !f.categoryId && !f.kind && !fits && !f.quickSale && !f.lowStock;
}

// The products hit, each once, by id.
std::vector<std::int64_t> hit_products(const std::vector<Hit>& key_hits, const std::vector<std::int64_t>& name_hits) {
    std::vector<std::int64_t> ids = name_hits;
    for (const Hit& hit : key_hits) ids.push_back(hit.id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The hits with their products' slots in an index of only the products hit (load_products).
std::vector<Hit> in_slots(const ProductLineIndex& hits_only, std::vector<Hit> hits) {
    for (Hit& hit : hits) hit.id = hits_only.slot_of(hit.id);
    return hits;
}

// The products the keys hit (code, barcode, SKU, part number, tyre size), at their ranks.
Result<std::vector<Hit>> read_key_hits(db::Db& db, const std::string& q) {
    std::vector<Hit> key_hits;
    Params key_params;
    auto stmt = TRY(db.prepare(joined(key_hit_fragments(key_params, q), " UNION ALL ")));
    bind_params(stmt, key_params.take());
    while (TRY(stmt.step())) {
        db::RowReader c(stmt);
        Hit hit{c.integer(), c.integer()};
        TRY(c.done("key hits"));
        key_hits.push_back(hit);
    }
    return key_hits;
}

// The products the name text hits (all at rank 2), ascending, with their names when the statement
// (name_hit_fragment) reads them, else none. The full-text lookup runs as a statement of its own:
// inside a compound SELECT SQLite reads its rows at nearly twice the cost. It gives them in row id
// order itself, so they are not put in order here.
struct NameHits {
    std::vector<std::int64_t> ids;
    bool named = false;              // the names were read
    std::vector<std::string> names;  // of ids, in the same order
    std::string lowest_name;         // no hit's lowered name sorts below it: a walk in name order begins there
};
Result<NameHits> read_name_hits(db::Db& db, const std::string& name_hit, Params& params) {
    NameHits hits;
    auto stmt = TRY(db.prepare(name_hit + " ORDER BY f.rowid"));
    bind_params(stmt, params.take());
    hits.named = stmt.column_count() == 3;
    while (TRY(stmt.step())) {
        db::RowReader c(stmt);
        hits.ids.push_back(c.integer());
        c.integer();  // the rank, 2 for every name hit
        if (hits.named) hits.names.push_back(c.text());
        TRY(c.done("name hits"));
    }
    return hits;
}

// The names of the hits (`ids`), read so that their first page is put in order by them.
Result<void> read_hit_names(db::Db& db, NameHits& hits) {
    std::vector<std::pair<std::int64_t, std::string>> read;
    auto stmt = TRY(db.prepare("SELECT p.id, p.name FROM json_each(?1) j JOIN products p ON p.id = j.value"));
    stmt.bind(1, json_id_list(hits.ids));
    while (TRY(stmt.step())) {
        db::RowReader c(stmt);
        const std::int64_t id = c.integer();
        read.emplace_back(id, c.text());
        TRY(c.done("hit names"));
    }
    std::sort(read.begin(), read.end());
    hits.ids.clear();
    for (auto& [id, name] : read) {
        hits.ids.push_back(id);
        hits.names.push_back(std::move(name));
    }
    hits.named = true;
    return {};
}

// The first page listed on the products hit without the line index: ordered by the names read
// with the hits when there are names, else walked in name order (products_name_walk.h); with the
// count of every line. None when neither serves the page.
// `first_hit_name` as walk_name_hits gives it.
Result<std::optional<LineListing>> named_or_walked_lines(db::Db& db, bool include_inactive,
                                                         const std::vector<Hit>& key_hits, const NameHits& name_hits,
                                                         Paging paging,
                                                         std::optional<std::string>* first_hit_name = nullptr) {
    auto page = name_hits.named
                    ? TRY(page_of_named_hits(db, key_hits, name_hits.ids, name_hits.names, include_inactive, paging))
                    : TRY(walk_name_hits(db, key_hits, name_hits.ids, name_hits.lowest_name, include_inactive, paging,
                                         first_hit_name));
    if (!page) return std::optional<LineListing>();
    const std::int64_t total = TRY(count_hit_lines(db, key_hits, name_hits.ids, include_inactive));
    return std::optional<LineListing>(LineListing{total, std::move(*page)});
}

// The products the name text hits, ascending, as name_hit_fragment's statement finds them, with
// the short words tested on the names and codes the whole index keeps in lower case: a word such as
// "tapal" hits a tenth of a large catalogue, and reading every hit's row to test one letter cost
// most of the search. Only a product with a second name that its name and code leave unsettled has
// its row read, by the statement's own test.
Result<std::vector<std::int64_t>> name_hits_tested_on_index(db::Db& db, const ProductLineIndex& index,
                                                            const std::string& q) {
    std::vector<std::string> words;  // lower case, as the index's keys
    for (const auto& word : text::split_words(q)) {
        if (text::char_count(word) < kShortWord) words.push_back(text::ascii_lower(word));
    }
    Params params;
    auto stmt =
        TRY(db.prepare("SELECT rowid FROM products_fts WHERE products_fts MATCH " + params.add(*fts_match_query(q))));
    bind_params(stmt, params.take());
    std::vector<std::int64_t> hits, unsettled;
    while (TRY(stmt.step())) {
        db::RowReader c(stmt);
        const std::int64_t id = c.integer();
        TRY(c.done("name hits"));
        const ProductLineIndex::Product* product = index.find(id);
        if (!product) continue;
        bool held = true, settled = true;
        for (const auto& word : words) {
            if (index.name_or_code_holds(id, word)) continue;
            held = product->has_second_name;
            settled = false;
            if (!held) break;
        }
        if (held) (settled ? hits : unsettled).push_back(id);
    }
    if (!unsettled.empty()) {
        Params test_params;
        auto tested = TRY(db.prepare("SELECT n.id FROM products n WHERE n.id IN (SELECT value FROM json_each(" +
                                     test_params.add(json_id_list(unsettled)) + "))" +
                                     short_words_test(test_params, search_words(q))));
        bind_params(tested, test_params.take());
        while (TRY(tested.step())) {
            db::RowReader c(tested);
            hits.push_back(c.integer());
            TRY(c.done("name hits"));
        }
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

// The lines the text lists, counted and ordered on the index. With no index at hand (null, while
// the whole index is read) a text is listed on just the products it hits. Those its full-text
// words find: with a short word beside them, whose test reads every hit and its name, a first page
// is put in order by those names at any number of hits; else, when they are many (fewer are left
// to SQL, which lists them quicker), it is walked in name order from where their names begin
// (hits_lowest_name.h, name_hit_bound.h); later pages on an index of only them. Those whose name
// or code begins with a short text, found on the indexes of the lowered names and of the codes
// without reading their rows: a first page put in order by their names when they are few, else
// walked in name order from where the hits begin (a short text such as "sh" hits a fifth of a
// large catalogue, and reading every hit's name cost most of the search), later ones on an index
// of only them. A text of only "%" and "_" begins every name, and is left to SQL (nothing).
Result<std::optional<LineListing>> listed_lines(db::Db& db, const ProductLineIndex* index, const std::string& q,
                                                bool include_inactive, Paging paging, std::int64_t data_version) {
    using Listing = std::optional<LineListing>;
    Params params;
    auto name_hit = name_hit_fragment(params, q, !index);
    const std::string prefix = name_hit ? std::string() : strip_like_wildcards(q);
    if (!index && !name_hit && prefix.empty()) return Listing();
    if (q.empty()) return Listing(list_all(*index, include_inactive, paging));
    std::vector<Hit> key_hits = TRY(read_key_hits(db, q));
    if (!name_hit && index) {
        return Listing(list_prefix(*index, std::move(key_hits), text::ascii_lower(prefix), include_inactive, paging));
    }
    if (!name_hit) {
        auto found = TRY(ProductLineIndex::products_starting_with(db, prefix));
        NameHits starting;
        starting.ids = std::move(found.ids);
        starting.lowest_name = std::move(found.lowest_name);
        if (starting.ids.size() <= kFewNamedHits) TRY(read_hit_names(db, starting));
        if (auto walked = TRY(named_or_walked_lines(db, include_inactive, key_hits, starting, paging))) return walked;
        const auto ids = hit_products(key_hits, starting.ids);
        if (!ids.empty() && ids.front() < 1) return Listing();  // (no slot for an id below 1)
        ProductLineIndex hits_only;
        TRY(hits_only.load_products(db, ids));
        return Listing(list_prefix(hits_only, in_slots(hits_only, std::move(key_hits)), text::ascii_lower(prefix),
                                   include_inactive, paging));
    }
    if (index && !search_words(q).empty()) {
        const auto hits = TRY(name_hits_tested_on_index(db, *index, q));
        return Listing(list_hits(*index, std::move(key_hits), hits, include_inactive, paging));
    }
    NameHits name_hits = TRY(read_name_hits(db, *name_hit, params));
    if (index) return Listing(list_hits(*index, std::move(key_hits), name_hits.ids, include_inactive, paging));
    const auto ids = hit_products(key_hits, name_hits.ids);
    const bool many = ids.size() >= kManyHits && ids.front() >= 1;  // (no slot for an id below 1)
    // Hits read with their names are listed on those at any number: their page costs only its lines.
    if (name_hits.named) {
        if (auto listed = TRY(named_or_walked_lines(db, include_inactive, key_hits, name_hits, paging))) return listed;
    } else if (many) {
        // Walked from where an earlier keystroke's walk met its first hit, when this text's hits are
        // among its; else from where the names that begin with its words lie, when few others are hit.
        auto& bound = db.row_cache<NameHitBound>();
        const auto words = full_text_words(q);
        name_hits.lowest_name = bound.lowest_name(words, data_version);
        if (name_hits.lowest_name.empty()) name_hits.lowest_name = TRY(lowest_hit_name(db, words));
        std::optional<std::string> first_hit_name;
        auto listed = TRY(named_or_walked_lines(db, include_inactive, key_hits, name_hits, paging, &first_hit_name));
        if (first_hit_name) bound.remember(words, std::move(*first_hit_name), data_version);
        if (listed) return listed;
    }
    if (!many) return Listing();
    ProductLineIndex hits_only;
    TRY(hits_only.load_products(db, ids));
    for (std::int64_t& id : name_hits.ids) id = hits_only.slot_of(id);
    return Listing(
        list_hits(hits_only, in_slots(hits_only, std::move(key_hits)), name_hits.ids, include_inactive, paging));
}

// A sum as SQLite's SUM gives it: an error once it leaves the 64-bit range.
struct Sum {
    std::int64_t value = 0;
    bool overflowed = false;
    void add(std::int64_t amount) { overflowed = overflowed || __builtin_add_overflow(value, amount, &value); }
};

// Each line's stock over every warehouse and batch: a default-variant line shows the stock of all
// the product's variants, a variant line its own.
Result<void> read_stock(db::Db& db, const std::string& products, const std::vector<bool>& default_line,
                        std::vector<ProductRow>& rows, RowSources& sources) {
    std::unordered_map<std::int64_t, Sum> of_product, of_variant;
    auto stmt = TRY(db.prepare(kStockOfProducts));
    stmt.bind(1, products);
    while (TRY(stmt.step())) {
        db::RowReader c(stmt);
        const std::int64_t product = c.integer();
        const std::int64_t variant = c.integer();
        const std::int64_t qty_milli = c.integer();
        const std::int64_t level = c.integer();
        TRY(c.done("stock of products"));
        of_product[product].add(qty_milli);
        of_variant[variant].add(qty_milli);
        sources.stock_levels.push_back({level, product});
        sources.variants.push_back({variant, product});
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Sum& sum = default_line[i] ? of_product[rows[i].id] : of_variant[rows[i].variantId];
        if (sum.overflowed) return AppError::database("integer overflow");
        rows[i].stockMilli = sum.value;
    }
    return {};
}

// Each line's part number: its product's oldest number of kind "part", else its oldest of any kind.
Result<void> read_part_numbers(db::Db& db, const std::string& products, std::vector<ProductRow>& rows,
                               RowSources& sources) {
    struct First {
        bool part;
        std::int64_t id;
        std::string number;
    };
    std::unordered_map<std::int64_t, First> first;
    auto stmt = TRY(db.prepare(kPartNumbersOfProducts));
    stmt.bind(1, products);
    while (TRY(stmt.step())) {
        db::RowReader c(stmt);
        const std::int64_t product = c.integer();
        First number{c.flag(), c.integer(), c.text()};
        TRY(c.done("part numbers of products"));
        sources.part_numbers.push_back({number.id, product});
        auto [it, added] = first.try_emplace(product, number);
        if (added || (number.part && !it->second.part) ||
            (number.part == it->second.part && number.id < it->second.id)) {
            it->second = std::move(number);
        }
    }
    for (auto& row : rows) {
        if (auto it = first.find(row.id); it != first.end()) row.partNumber = it->second.number;
    }
    return {};
}

// The rows of the given lines, in their order: one statement for the lines, then one each for the
// stock and the part numbers of all their products (rather than lookups repeated for every line).
// `sources` gets the rows of the stock and part number tables read for them.
Result<std::vector<ProductRow>> rows_of_lines(db::Db& db, const std::vector<std::int64_t>& variants, bool show_costs,
                                              RowSources& sources) {
    std::vector<std::optional<ProductRow>> placed(variants.size());
    std::vector<bool> placed_default(variants.size());
    {
        std::string sql = "SELECT " + std::string(kColumnsBeforeCost) +
                          std::string(show_costs ? kCostColumn : kNoCostColumn) + std::string(kPageColumnsAfterCost) +
                          std::string(kLinesByVariant) + std::string(kRowJoins);
        auto stmt = TRY(db.prepare(sql));
        stmt.bind(1, json_id_list(variants));
        while (TRY(stmt.step())) {
            db::RowReader c(stmt);
            auto columns = row_from(c, show_costs);
            auto position = static_cast<std::size_t>(c.integer());
            TRY(c.done("product line"));
            if (position >= placed.size()) continue;
            placed[position] = std::move(columns.row);
            placed_default[position] = columns.stock_column != 0;
        }
    }
    std::vector<ProductRow> rows;
    std::vector<bool> default_line;
    std::vector<std::int64_t> products;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i]) continue;
        rows.push_back(std::move(*placed[i]));
        default_line.push_back(placed_default[i]);
        products.push_back(rows.back().id);
    }
    if (rows.empty()) return rows;
    std::sort(products.begin(), products.end());
    products.erase(std::unique(products.begin(), products.end()), products.end());
    std::string product_list = json_id_list(products);
    TRY(read_stock(db, product_list, default_line, rows, sources));
    TRY(read_part_numbers(db, product_list, rows, sources));
    return rows;
}

// The rows of the page's lines: those the row cache holds from it, the others read and kept.
Result<std::vector<ProductRow>> page_rows(db::Db& db, ProductRowCache& cache, const std::vector<std::int64_t>& variants,
                                          bool show_costs) {
    std::vector<std::optional<ProductRow>> placed(variants.size());
    std::vector<std::int64_t> missing;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (const ProductRow* row = cache.find(variants[i], show_costs)) {
            placed[i] = *row;
        } else {
            missing.push_back(variants[i]);
        }
    }
    if (!missing.empty()) {
        RowSources sources;
        auto fresh = TRY(rows_of_lines(db, missing, show_costs, sources));
        std::unordered_map<std::int64_t, const ProductRow*> by_variant;
        for (const auto& row : fresh) by_variant[row.variantId] = &row;
        for (std::size_t i = 0; i < variants.size(); ++i) {
            if (auto it = by_variant.find(variants[i]); !placed[i] && it != by_variant.end()) placed[i] = *it->second;
        }
        cache.keep(fresh, sources, show_costs);
    }
    std::vector<ProductRow> rows;
    for (auto& row : placed) {
        if (row) rows.push_back(std::move(*row));
    }
    return rows;
}

// The same search as the statements give, with the ordering and the count done on the index and
// only the page's lines read from the tables (or the row cache). Nothing when the index cannot be
// used now. While the whole index is read apart, full-text words are listed on the products they
// hit alone (see listed_lines), which reads far fewer rows than the statements.
Result<std::optional<ProductPage>> search_with_index(db::Db& db, const ProductFilter& filter, bool show_costs) {
    auto data_version = TRY(db.query_int("PRAGMA data_version")).value_or(0);
    auto& index = db.row_cache<ProductLineIndex>();
    const bool whole = TRY(index.refresh(db, data_version));
    if (!whole && (!index.reading() || db.in_transaction())) return std::optional<ProductPage>();
    auto paging = clamp_paging(filter.limit, filter.offset);
    auto listing = TRY(
        listed_lines(db, whole ? &index : nullptr, text::trim(filter.q), filter.includeInactive, paging, data_version));
    if (!listing) return std::optional<ProductPage>();
    ProductPage page;
    page.total = listing->total;
    if (db.in_transaction()) {  // the row cache keeps nothing a rollback could take back
        RowSources unused;
        page.rows = TRY(rows_of_lines(db, listing->page, show_costs, unused));
    } else {
        auto& cache = db.row_cache<ProductRowCache>();
        TRY(cache.bring_up_to_date(db, data_version));
        page.rows = TRY(page_rows(db, cache, listing->page, show_costs));
    }
    return std::optional<ProductPage>(std::move(page));
}

}  // namespace

std::optional<std::string> tyre_size_text(std::optional<std::int64_t> width, std::optional<std::int64_t> profile,
                                          std::optional<std::int64_t> rim) {
    if (!width || !rim) return std::nullopt;
    if (profile) return std::to_string(*width) + "/" + std::to_string(*profile) + " R" + std::to_string(*rim);
    return std::to_string(*width) + " R" + std::to_string(*rim);
}

SearchStatements build_product_search(const ProductFilter& filter, bool show_costs) {
    Params params;
    std::string q = text::trim(filter.q);
    std::string prefix, hit_join, order = "p.name COLLATE NOCASE, v.id";
    if (!q.empty()) {
        prefix = "WITH hits(id, rank) AS (" + joined(hit_fragments(params, q), " UNION ALL ") + ") ";
        hit_join = kHitJoin;
        order = "h.hit_rank, " + order;
    }
    std::string where = " WHERE " + joined(filter_conditions(params, filter), " AND ");
    auto paging = clamp_paging(filter.limit, filter.offset);

    SearchStatements out;
    out.count_sql = prefix + "SELECT COUNT(*) FROM products p " + std::string(kLineJoin) + std::string(kCategoryJoin) +
                    hit_join + where;
    // One pass finds the page and counts every matching line (the window count is taken before
    // LIMIT). The page is chosen on its sort keys alone; the costly columns (stock, part number,
    // sale price) are then worked out for the page's lines only, not for every matching line.
    std::string page = std::string("SELECT p.id AS id, v.id AS variant_id, ") + (q.empty() ? "0" : "h.hit_rank") +
                       " AS hit_rank, p.name AS name, COUNT(*) OVER () AS total FROM products p " +
                       std::string(kLineJoin) + std::string(kCategoryJoin) + hit_join + where + " ORDER BY " + order +
                       " LIMIT " + std::to_string(paging.limit) + " OFFSET " + std::to_string(paging.offset);
    out.rows_sql = prefix + "SELECT " + std::string(kColumnsBeforeCost) +
                   std::string(show_costs ? kCostColumn : kNoCostColumn) + std::string(kColumnsAfterCost) +
                   ", pg.total FROM (" + page +
                   ") pg JOIN products p ON p.id = pg.id JOIN product_variants v ON v.id = pg.variant_id" +
                   std::string(kRowJoins) + "ORDER BY pg.hit_rank, pg.name COLLATE NOCASE, pg.variant_id";
    out.params = params.take();
    return out;
}

Result<ProductPage> search_product_rows(db::Db& db, const ProductFilter& filter, bool show_costs) {
    TDM_REQUIRES_LOCK(db);
    if (!index_serves(filter)) return search_product_rows_by_sql(db, filter, show_costs);
    auto page = TRY(search_with_index(db, filter, show_costs));
    if (!page) page = TRY(search_product_rows_by_sql(db, filter, show_costs));
    // A whole read of the index this search asked for starts once the answer is in hand, so that
    // it does not slow the answer.
    db.row_cache<ProductLineIndex>().start_wanted_read(db);
    return std::move(*page);
}

Result<void> start_reading_line_index(db::Db& db) {
    TDM_REQUIRES_NO_TRANSACTION(db);
    auto data_version = TRY(db.query_int("PRAGMA data_version")).value_or(0);
    auto& index = db.row_cache<ProductLineIndex>();
    TRY(index.refresh(db, data_version));
    index.start_wanted_read(db);
    return {};
}

Result<std::optional<ProductPage>> search_product_rows_by_name_walk(db::Db& db, const ProductFilter& filter,
                                                                    bool show_costs) {
    TDM_REQUIRES_LOCK(db);
    using Answer = std::optional<ProductPage>;
    if (!index_serves(filter)) return Answer();
    const std::string q = text::trim(filter.q);
    Params params;
    auto name_hit = name_hit_fragment(params, q, true);
    if (!name_hit) return Answer();
    const auto key_hits = TRY(read_key_hits(db, q));
    const auto name_hits = TRY(read_name_hits(db, *name_hit, params));
    auto listing = TRY(named_or_walked_lines(db, filter.includeInactive, key_hits, name_hits,
                                             clamp_paging(filter.limit, filter.offset)));
    if (!listing) return Answer();
    ProductPage page;
    page.total = listing->total;
    RowSources unused;
    page.rows = TRY(rows_of_lines(db, listing->page, show_costs, unused));
    return Answer(std::move(page));
}

Result<ProductPage> search_product_rows_by_sql(db::Db& db, const ProductFilter& filter, bool show_costs) {
    TDM_REQUIRES_LOCK(db);
    auto statements = build_product_search(filter, show_costs);
    bool first_page = !filter.offset || *filter.offset <= 0;
    ProductPage page;
    {
        auto rows = TRY(prepare_rows(db, statements.rows_sql, first_page));
        bind_params(rows, statements.params);
        while (TRY(rows.step())) {
            db::RowReader c(rows);
            auto columns = row_from(c, show_costs);
            page.total = c.integer();
            TRY(c.done("product row"));
            columns.row.stockMilli = columns.stock_column;
            columns.row.partNumber = std::move(columns.part_number);
            page.rows.push_back(std::move(columns.row));
        }
    }
    // An empty first page means nothing matches; past the last line only the count can tell.
    if (page.rows.empty() && !first_page) {
        auto count = TRY(db.prepare(statements.count_sql));
        bind_params(count, statements.params);
        if (TRY(count.step())) {
            db::RowReader c(count);
            page.total = c.integer();
            TRY(c.done("product count"));
        }
    }
    return page;
}

}  // namespace tdm::repo
