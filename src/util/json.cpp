#include "util/json.h"

#include <set>
#include <vector>

namespace tdm {

namespace {

// Builds the value from the parser's events. Members are appended to their object's list as they
// come: ordered_json's own insertion searches the list for the key first, which makes an object of
// many keys take time in the square of its size. Keys are checked for duplicates in a sorted set
// instead, so the whole reading stays within n log n.
class StrictBuilder {
public:
    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return place(Json(value)); }
    bool string(Json::string_t& value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() {
        keys_.pop_back();
        open_.pop_back();
        return true;
    }
    bool end_array() {
        open_.pop_back();
        return true;
    }

    bool key(Json::string_t& name) {
        if (!keys_.back().insert(name).second && duplicate_.empty()) duplicate_ = name;
        key_ = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        return false;
    }

    Json& value() { return root_; }
    const std::string& error() const { return error_; }
    const std::string& duplicate() const { return duplicate_; }

private:
    // The open arrays and objects never move while they are open: each is the last member of the
    // one around it, and only the innermost one grows.
    bool open(Json container) {
        if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
            error_ = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            return false;
        }
        if (container.is_object()) keys_.emplace_back();
        open_.push_back(&put(std::move(container)));
        return true;
    }

    bool place(Json value) {
        put(std::move(value));
        return true;
    }

    Json& put(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return root_;
        }
        Json& around = *open_.back();
        if (around.is_array()) {
            auto& items = around.get_ref<Json::array_t&>();
            items.push_back(std::move(value));
            return items.back();
        }
        auto& members = static_cast<Json::object_t::Container&>(around.get_ref<Json::object_t&>());
        members.emplace_back(std::move(key_), std::move(value));
        return members.back().second;
    }

    Json root_;
    std::vector<Json*> open_;
    std::vector<std::set<std::string>> keys_;  // one per open object
    std::string key_;
    std::string duplicate_;
    std::string error_;
};

}  // namespace

JsonParseResult parse_json_strict(std::string_view text) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        return {std::nullopt, "byte-order mark at the start of the text"};
    }
    StrictBuilder builder;
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &builder)) return {std::nullopt, builder.error()};
    } catch (const nlohmann::json::exception& e) {
        return {std::nullopt, e.what()};
    }
    if (!builder.duplicate().empty()) return {std::nullopt, "duplicate key `" + builder.duplicate() + "`"};
    return {std::move(builder.value()), {}};
}

std::string to_answer_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string to_sorted_text(const Json& value) { return SortedJson(value).dump(); }

}  // namespace tdm
