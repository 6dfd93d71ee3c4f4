// JSON on the wire and in stored columns.
//
// Records keep their declared field order (ordered_json). Maps that the native side builds for
// itself (audit before/after values) use SortedJson, whose members come out in ascending byte
// order of their keys at every depth.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tdm {

using Json = nlohmann::ordered_json;
using SortedJson = nlohmann::json;

// The deepest nesting of arrays and objects the reader accepts; every record on the wire is far
// shallower, and values are copied and written recursively, so a deeper one must not get in.
inline constexpr int kMaxJsonDepth = 64;

// Parses text as one JSON value. Refuses a leading byte-order mark, duplicate keys in an object,
// nesting deeper than kMaxJsonDepth and trailing text; the error is a short description for logs
// and refusal texts.
struct JsonParseResult {
    std::optional<Json> value;
    std::string error;
};
JsonParseResult parse_json_strict(std::string_view text);

// Compact text for an answer: bytes that are not UTF-8 (a refusal may quote them) come out as
// U+FFFD instead of making the writing throw.
std::string to_answer_text(const Json& value);

// Compact text with keys in byte order at every depth.
std::string to_sorted_text(const Json& value);

}  // namespace tdm
