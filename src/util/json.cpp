#include "util/json.h"

#include <set>
#include <vector>

namespace tdm {

namespace {

// Thrown from the parser's callback at the first array or object too deep, so the rest of the
// text is never read.
struct TooDeep {};

}  // namespace

JsonParseResult parse_json_strict(std::string_view text) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        return {std::nullopt, "byte-order mark at the start of the text"};
    }
    std::vector<std::set<std::string>> keys_per_object;
    std::string duplicate;
    // `depth` counts the arrays and objects already open around the event.
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                if (depth >= kMaxJsonDepth) throw TooDeep{};
                keys_per_object.emplace_back();
                break;
            case Json::parse_event_t::array_start:
                if (depth >= kMaxJsonDepth) throw TooDeep{};
                break;
            case Json::parse_event_t::object_end: keys_per_object.pop_back(); break;
            case Json::parse_event_t::key: {
                auto key = parsed.get<std::string>();
                if (!keys_per_object.back().insert(key).second && duplicate.empty()) duplicate = key;
                break;
            }
            default: break;
        }
        return true;
    };
    Json value;
    try {
        value = Json::parse(text.begin(), text.end(), callback);
    } catch (const TooDeep&) {
        return {std::nullopt, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    } catch (const nlohmann::json::exception& e) {
        return {std::nullopt, e.what()};
    }
    if (!duplicate.empty()) return {std::nullopt, "duplicate key `" + duplicate + "`"};
    return {std::move(value), {}};
}

std::string to_answer_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string to_sorted_text(const Json& value) { return SortedJson(value).dump(); }

}  // namespace tdm
