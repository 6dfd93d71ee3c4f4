/*
 * Writes the checklist as compact JSON text and reads it back, falling back to an empty list
 * instead of an error.
 */
#include "services/jobcards/checklist.h"

#include "util/json.h"

namespace tdm::jobcards {

std::string checklist_text(const std::vector<repo::CheckItem>& items) {
    Json array = Json::array();
    for (const auto& item : items) array.push_back(Json{{"name", item.name}, {"state", item.state}});
    return array.dump();
}

std::vector<repo::CheckItem> read_checklist(std::string_view text) {
    const auto parsed = parse_json_strict(text);
    if (!parsed.value || !parsed.value->is_array()) return {};
    std::vector<repo::CheckItem> items;
    for (const auto& entry : *parsed.value) {
        repo::CheckItem item;
        // One unreadable entry empties the whole list: of three entries with a faulty second, not
        // even the first is returned.
        if (!wire_read(entry, item).empty()) return {};
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace tdm::jobcards
