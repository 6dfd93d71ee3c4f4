#include "db/search/hits_lowest_name.h"

#include <algorithm>
#include <cstdint>

#include "db/contracts.h"
#include "db/search/json_id_list.h"
#include "db/search/search_words.h"
#include "util/text.h"

namespace tdm::repo {

namespace {

// Up to this many hits that begin their name with none of the words have their names read; more
// leave the answer unknown (they may lie anywhere in the name order).
constexpr std::int64_t kMostNamesRead = 2000;

constexpr const char* kHitsOfMatch = "SELECT rowid FROM products_fts WHERE products_fts MATCH ?1 LIMIT ?2";
constexpr const char* kLowestLoweredName =
    "SELECT min(lower(p.name)) FROM json_each(?1) j JOIN products p ON p.id = j.value";

bool all_ascii(const std::string& word) {
    return std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

Result<std::string> lowest_hit_name(db::Db& db, const std::vector<std::string>& words) {
    TDM_REQUIRES_LOCK(db);
    std::string lowest, all_words, name_begins;
    for (const auto& word : words) {
        all_words += (all_words.empty() ? "" : " ") + word;
        if (!all_ascii(word)) continue;
        const std::string lowered = text::ascii_lower(word);
        lowest = name_begins.empty() ? lowered : std::min(lowest, lowered);
        name_begins += (name_begins.empty() ? "name : ^" : " OR name : ^") + fts_match_query(word).value_or("");
    }
    const auto match = fts_match_query(all_words);
    if (name_begins.empty() || !match) return std::string();
    std::vector<std::int64_t> others;  // hits whose name begins with none of the words
    {
        auto stmt = TRY(db.prepare(kHitsOfMatch));
        stmt.bind(1, "(" + *match + ") NOT (" + name_begins + ")");
        stmt.bind(2, kMostNamesRead + 1);
        while (TRY(stmt.step())) others.push_back(stmt.get_int(0));
    }
    if (static_cast<std::int64_t>(others.size()) > kMostNamesRead) return std::string();
    if (others.empty()) return lowest;
    auto stmt = TRY(db.prepare(kLowestLoweredName));
    stmt.bind(1, json_id_list(others));
    if (TRY(stmt.step()) && !stmt.is_null(0)) lowest = std::min(lowest, stmt.get_text(0));
    return lowest;
}

}  // namespace tdm::repo
