// The ranked product search behind every product list: the product screens and pickers, the
// quick-sale buttons, the scale-label lookup and the product export.
//
// A non-empty text lists only the products it hits, best first: rank 0 for an exact code,
// barcode, SKU or part number, rank 1 for a tyre size, rank 2 for name text. An empty text lists
// every product that passes the filter, by name. The search lists lines, not products: one line
// per active non-default variant, or one line for the default variant of a product without any.
//
// Typed text never becomes SQL: every value is a bound parameter, words reach the full-text
// index only as quoted phrases and short words beside them carry their LIKE wildcards escaped,
// so quotes, AND/OR/NOT, "col:", "*", "%" and "_" are matched as plain characters. Only a text
// without a word of three characters, searched as a name or code prefix, drops its "%" and "_".
//
// A search by text alone (with or without inactive products) orders and counts its lines on the
// in-memory line index (product_line_index.h, products_line_listing.h) and reads only the page's
// lines, which it keeps for the next searches (products_row_cache.h); a search with other
// conditions runs its statements. A large catalogue's index is read on connections of its own
// once the first search has answered; until it is in, searches run their statements, but words
// that hit many products and short texts list their first pages in name order (by the names read
// with the hits where a short word or a prefix gives them, else by walking the products in name
// order: products_name_walk.h), and their later pages on an index of only the products they hit,
// read there and then.
//
// REQUIRES: the caller holds the connection lock for the whole search (count and page come from
// one database state). Read only; no transaction of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/catalog/products.h"

namespace tdm::repo {

// Parts that fit a vehicle (make, and model / year when given).
struct Fits {
    std::string make;
    std::string model;
    std::optional<std::int64_t> year;
};
TDM_RECORD(Fits, make, model, year)

struct ProductFilter {
    std::string q;
    std::optional<std::int64_t> categoryId;
    std::optional<ProductKind> kind;
    bool includeInactive = false;
    bool lowStock = false;  // stock at or below the reorder point
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
    std::optional<Fits> fits;  // spare parts that fit this vehicle
    bool quickSale = false;    // only the quick-sale buttons
};
TDM_DOCS(ProductFilter, "", {"lowStock", "Stock at or below the reorder point."},
         {"fits", "Spare parts that fit this vehicle."}, {"quickSale", "Only the quick-sale buttons."})
TDM_OPTIONAL_KEYS(ProductFilter, "fits", "quickSale")
TDM_RECORD(ProductFilter, q, categoryId, kind, includeInactive, lowStock, limit, offset, fits, quickSale)

// One line in the product list.
struct ProductRow {
    std::int64_t id = 0;
    std::int64_t variantId = 0;
    ProductKind kind = ProductKind::stock;
    std::string name;
    std::string name2;
    std::string code;
    std::string barcode;
    std::optional<std::int64_t> categoryId;
    std::optional<std::string> categoryName;
    std::optional<std::string> brandName;
    std::optional<std::string> unitCode;
    bool isFractional = false;
    // The unit the counter offers first when it is not the base unit, and the price of one.
    std::optional<std::int64_t> saleUnitId;
    std::optional<std::int64_t> salePricePaisa;
    std::int64_t retailPricePaisa = 0;
    std::optional<std::int64_t> discountedPricePaisa;
    std::optional<std::int64_t> costPaisa;  // only for users allowed to see purchase prices
    std::int64_t stockMilli = 0;
    std::int64_t reorderPointMilli = 0;
    bool isActive = true;
    std::string oilGrade;
    std::optional<std::string> tyreSize;
    std::optional<std::string> partNumber;
    std::string rackLocation;
    std::string variantLabel;  // "M / Black"; empty for a product without variants
};
TDM_RECORD(ProductRow, id, variantId, kind, name, name2, code, barcode, categoryId, categoryName, brandName, unitCode,
           isFractional, saleUnitId, salePricePaisa, retailPricePaisa, discountedPricePaisa, costPaisa, stockMilli,
           reorderPointMilli, isActive, oilGrade, tyreSize, partNumber, rackLocation, variantLabel)

struct ProductPage {
    std::vector<ProductRow> rows;
    std::int64_t total = 0;  // all matching lines, whatever the limit and offset
};

// One page of lines in rank order, and the count of all matching lines. `show_costs` decides
// whether costPaisa is read at all.
// REQUIRES: connection locked.
Result<ProductPage> search_product_rows(db::Db& db, const ProductFilter& filter, bool show_costs);

// Starts reading what the searches' ordering rests on (the product line index), as the first
// search would: on a large catalogue on connections of its own at a low priority, so that a search
// typed soon after a start finds it read; a small catalogue at once. Nothing when it is read or
// being read.
// REQUIRES: no transaction open.
Result<void> start_reading_line_index(db::Db& db);
// The same search through its SQL statements alone, without the in-memory line index that
// search_product_rows uses for plain text searches; exposed so tests can compare the two.
// REQUIRES: connection locked.
Result<ProductPage> search_product_rows_by_sql(db::Db& db, const ProductFilter& filter, bool show_costs);

// The same search as a text whose words hit many products lists its first lines before the line
// index is in (walked in name order, products_name_walk.h), whatever the number of hits; none
// when the walk does not serve the filter or the page. Exposed so tests can compare it with the
// other ways.
// REQUIRES: connection locked.
Result<std::optional<ProductPage>> search_product_rows_by_name_walk(db::Db& db, const ProductFilter& filter,
                                                                    bool show_costs);

// "185/65 R15"; "155 R12" without a profile; none without width or rim.
std::optional<std::string> tyre_size_text(std::optional<std::int64_t> width, std::optional<std::int64_t> profile,
                                          std::optional<std::int64_t> rim);

// The statements of a search with their numbered parameters; exposed for tests. The rows
// statement answers the page and, on every line, the count of all matching lines; the count
// statement is run only for a page past the last line.
using SearchParam = std::variant<std::monostate, std::int64_t, std::string>;
struct SearchStatements {
    std::string count_sql;
    std::string rows_sql;
    std::vector<SearchParam> params;  // ?1 is params[0]
};
SearchStatements build_product_search(const ProductFilter& filter, bool show_costs);

}  // namespace tdm::repo
