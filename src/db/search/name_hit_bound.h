// Where the last full-text text walked in name order met its first hit, kept for the next
// keystroke: a text typed on ("tap", "tapa", "tapal d") hits only products the shorter text hit,
// so its walk (products_name_walk.h) may begin where that one met its first hit instead of at the
// first name. A word such as "tapal" begins late in a large catalogue's name order, and walking
// up to it cost most of each keystroke's search before the line index is in.
//
// Invariants:
//  1. A bound is given only for a text whose full-text words (of three characters or more) hold
//     each of the remembered text's words: every product such a text hits contains all of those
//     in its name, second name or code, so it is one of the remembered text's hits.
//  2. Only a text without short words is remembered (its hits are those of its full-text words).
//  3. Any products row the connection writes forgets the bound, and so does a commit by another
//     connection (PRAGMA data_version differs from the one remembered).
//
// REQUIRES: the connection lock, as for every use of the connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace tdm::repo {

class NameHitBound : public db::RowCache {
public:
    void row_written(std::string_view table, std::int64_t rowid) override;

    // The lowered name no hit of a text with these full-text words sorts below, learned from an
    // earlier text (invariant 1); empty when none is known.
    std::string lowest_name(const std::vector<std::string>& words, std::int64_t data_version) const;
    // That no product hit by a text of these full-text words alone has a lowered name below `lowest`.
    void remember(std::vector<std::string> words, std::string lowest, std::int64_t data_version);

private:
    struct Bound {
        std::vector<std::string> words;
        std::string lowest;
        std::int64_t data_version = 0;
    };
    std::optional<Bound> bound_;
};

}  // namespace tdm::repo
