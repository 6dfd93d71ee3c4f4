#include "db/search/name_hit_bound.h"

#include <algorithm>

namespace tdm::repo {

void NameHitBound::row_written(std::string_view table, std::int64_t) {
    if (table == "products") bound_.reset();
}

std::string NameHitBound::lowest_name(const std::vector<std::string>& words, std::int64_t data_version) const {
    if (!bound_ || bound_->data_version != data_version || words.empty()) return {};
    // Each remembered word must lie within one of the words, so that whatever the words hit holds
    // every remembered word too: it is among the remembered text's hits.
    const bool narrower = std::all_of(bound_->words.begin(), bound_->words.end(), [&](const std::string& known) {
        return std::any_of(words.begin(), words.end(),
                           [&](const std::string& word) { return word.find(known) != std::string::npos; });
    });
    return narrower ? bound_->lowest : std::string();
}

void NameHitBound::remember(std::vector<std::string> words, std::string lowest, std::int64_t data_version) {
    bound_ = Bound{std::move(words), std::move(lowest), data_version};
}

}  // namespace tdm::repo
