// Where the products a text's full-text words hit begin in the name order, told before the line
// index is in, so that the walk in name order (products_name_walk.h) starts there and not at the
// first name. A word typed into the search most often begins the names it hits ("tapal" in "Tapal
// Danedar Tea"), and those names lie together at the word in the name order, which in a large
// catalogue may be most of the way in: a walk from the first name passed every name before them.
// The full-text index tells, without reading a row, which hits begin their name with one of the
// words (the word as the name's initial phrase); only the other hits' names are read, when few.
//
// Invariant: no product the words hit has a lowered name (as idx_products_lower_name holds it:
// SQLite's lower(), ASCII letters only) below the answer. A name that begins with an ASCII word as
// the full-text index folds letters begins, lowered, with the word in lower case, or first differs
// from it at a byte above every ASCII byte (a letter the index folds to ASCII and lower() leaves,
// such as the Kelvin sign), so it sorts at or above the word. A word with other characters is not
// used: lower() leaves letters the index folds ("Ä" and "ä"), and such a name may sort below it.
//
// REQUIRES: connection locked. Read only.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// The lowered name no product hit by a text of these full-text words (each of 3 characters or
// more, as the search matches them) sorts below; empty when not known so (no word is all ASCII,
// or more than a few hits begin their names with none of the words).
Result<std::string> lowest_hit_name(db::Db& db, const std::vector<std::string>& words);

}  // namespace tdm::repo
