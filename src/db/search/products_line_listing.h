// The ordering and counting of a product search done on the line index (product_line_index.h):
// which lines match, how many, and which of them make up the asked page, in list order (best
// hit rank, then name as NOCASE orders it, then variant id). No table is read here.
//
// Three kinds of search text meet three ways of listing:
//  - words of three characters or more: the products the keys and the full-text index hit, each
//    at its best rank; their lines are counted and the page is picked from them;
//  - a short text: the products the keys hit at their ranks, then, at rank 2, the products whose
//    name or code begins with the text: a stretch of the name order (counted by its running line
//    counts) plus the products whose code alone begins with it;
//  - an empty text: every product, by name.
// A prefix or empty listing reads only the products of the page (and those whose code alone
// matches), so it costs microseconds however many products match.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/page.h"
#include "db/search/product_line_index.h"

namespace tdm::repo {

// A product a search rule hit, with its rank (0 is best).
struct Hit {
    std::int64_t id;
    std::int64_t rank;
};

struct LineListing {
    std::int64_t total = 0;          // every matching line
    std::vector<std::int64_t> page;  // the page's variant ids, in list order
};

// The lines of the products the keys hit (`key_hits`, a product perhaps more than once: its best
// rank counts) and of those the name text hits at rank 2 (`name_hits`, each product once).
LineListing list_hits(const ProductLineIndex& index, std::vector<Hit> key_hits,
                      const std::vector<std::int64_t>& name_hits, bool include_inactive, Paging paging);
// The lines of `key_hits` (products hit by code, barcode, SKU, part number or tyre size), then those
// of the products whose name or code begins with `prefix` (lower case) at rank 2.
LineListing list_prefix(const ProductLineIndex& index, std::vector<Hit> key_hits, std::string_view prefix,
                        bool include_inactive, Paging paging);
// Every line, by name.
LineListing list_all(const ProductLineIndex& index, bool include_inactive, Paging paging);

}  // namespace tdm::repo
