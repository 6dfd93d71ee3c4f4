// The first lines of a text whose words hit many products, listed before the line index is in:
// the lines of the products the keys hit, at their ranks, then, at rank 2, the lines of the
// products the name text hits, found by walking every product in name order on the index of the
// lowered names (idx_products_lower_name) and testing each against the hits, until the page is
// full. A page then costs about (its lines / the share of products hit) steps of that index,
// where listing it otherwise reads every product hit.
//
// The order is the search's own: rank, then name as NOCASE orders it (SQLite's lower() folds
// ASCII only, as NOCASE does), then variant id; lines of equal names are all read before the
// walk stops, since they interleave by variant id.
//
// REQUIRES: connection locked. Read only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/page.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/search/products_line_listing.h"

namespace tdm::repo {

// Only pages ending within this many lines are walked: deeper pages would walk ever further.
inline constexpr std::int64_t kMostWalkedLines = 500;

// The page's variant ids in list order, or none when the page ends past kMostWalkedLines or the
// walk would take more steps than reading the hits would cost (hits bunched late in the name
// order, past 25 products walked a hit and past 250,000 in all) or the hits' ids are too
// large to mark one flag each, and the caller lists another way. `name_hits` ascending, each
// product once; `key_hits` a product perhaps more than once (its best rank counts, and a product
// hit by a key is not listed again by name). The walk begins at `lowest_name` (lower case, as the
// index holds names), which no name hit's lowered name sorts below; empty, at the first name. It
// ends once the page is full or it has met every name hit. `first_hit_name`, when given, gets the
// lowered name of the first name hit met, when the walk met one and no key hit is a name hit too
// (those it does not look for): no name hit's lowered name sorts below it.
Result<std::optional<std::vector<std::int64_t>>> walk_name_hits(db::Db& db, std::vector<Hit> key_hits,
                                                                const std::vector<std::int64_t>& name_hits,
                                                                const std::string& lowest_name, bool include_inactive,
                                                                Paging paging,
                                                                std::optional<std::string>* first_hit_name = nullptr);

// The same page from name hits whose names were read with them (`names[i]` is the name of
// `name_hits[i]`), as a text with short words reads them to test those: the hits are put in name
// order by those names instead of walked, so the page costs only its own lines' reads, however late
// in the name order the hits lie. None when the page ends past kMostWalkedLines.
Result<std::optional<std::vector<std::int64_t>>> page_of_named_hits(db::Db& db, std::vector<Hit> key_hits,
                                                                    const std::vector<std::int64_t>& name_hits,
                                                                    const std::vector<std::string>& names,
                                                                    bool include_inactive, Paging paging);

// Every line the hits list: the same count as the search's own statement gives. A product hit
// that is on neither index of exceptions (idx_products_unlisted: deleted or inactive;
// idx_variants_not_plain: another variant or a deleted default) nor without any variant row
// (products_without_variants) lists exactly one line, so it is counted without reading anything
// of it; only those exceptions, and products hit by a key alone, have their lines read.
Result<std::int64_t> count_hit_lines(db::Db& db, std::vector<Hit> key_hits, const std::vector<std::int64_t>& name_hits,
                                     bool include_inactive);

}  // namespace tdm::repo
