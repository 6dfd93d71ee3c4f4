// The strict JSON reader's depth limit, objects of very many keys, and answers written from text
// that is not UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "util/answer_text.h"
#include "util/json.h"

namespace tdm {
namespace {

// `depth` containers, each opened by `open` and closed by `close`, around `inner`.
std::string nested(int depth, const std::string& open, const std::string& close, const std::string& inner = "1") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(StrictJson, nesting_deeper_than_64_is_refused_like_any_bad_text) {
    // Legend: name, text, accepted.
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"64 arrays", nested(64, "[", "]"), true},
        {"65 arrays", nested(65, "[", "]"), false},
        {"64 objects", nested(64, "{\"a\":", "}"), true},
        {"65 objects", nested(65, "{\"a\":", "}"), false},
        {"64 levels with an empty object innermost", nested(63, "[", "]", "{}"), true},
        {"65 levels with an empty array innermost", nested(64, "{\"a\":", "}", "[]"), false},
        {"100,000 arrays", nested(100'000, "[", "]"), false},
        {"100,000 objects never closed", nested(100'000, "{\"a\":", ""), false},
    };
    for (const auto& c : cases) {
        auto parsed = parse_json_strict(c.text);
        EXPECT_EQ(parsed.value.has_value(), c.accepted) << c.name;
        EXPECT_EQ(parsed.error.empty(), c.accepted) << c.name << ": " << parsed.error;
    }
    EXPECT_EQ(parse_json_strict(nested(65, "[", "]")).error, "nested deeper than 64 levels");
}

// An object of a quarter of a million keys (a forged request body) is read whole, its members in
// the order written; a key repeated at its very end is still found. Reading such an object used to
// take most of a minute.
TEST(StrictJson, an_object_of_very_many_keys_is_read_in_order_and_checked_for_repeats) {
    constexpr int kKeys = 250'000;
    std::string text = "{\"inner\":{\"b\":1,\"a\":[{\"y\":2,\"x\":3}]}";
    for (int i = 0; i < kKeys; ++i) text += ",\"k" + std::to_string(kKeys - i) + "\":" + std::to_string(i);
    auto parsed = parse_json_strict(text + "}");
    ASSERT_TRUE(parsed.value) << parsed.error;
    const Json& object = *parsed.value;
    ASSERT_EQ(object.size(), kKeys + 1u);
    auto member = object.begin();
    EXPECT_EQ(member.key(), "inner");
    EXPECT_EQ(member.value().dump(), "{\"b\":1,\"a\":[{\"y\":2,\"x\":3}]}");
    for (int i = 0; i < kKeys; ++i) {
        ++member;
        if (member.key() != "k" + std::to_string(kKeys - i) || member.value() != i) {
            ADD_FAILURE() << "member " << i + 1 << " reads " << member.key() << ": " << member.value().dump();
            break;
        }
    }
    EXPECT_EQ(object.at("k1"), kKeys - 1);

    EXPECT_EQ(parse_json_strict(text + ",\"k1\":0}").error, "duplicate key `k1`");
    EXPECT_EQ(parse_json_strict("{\"a\":{\"b\":1},\"c\":{\"b\":2}}").error, "") << "the same key in two objects";
    auto cut = parse_json_strict(text + ",\"k1\":0");
    EXPECT_FALSE(cut.value);
    EXPECT_EQ(cut.error.find("duplicate"), std::string::npos) << "bad text is named before a repeated key";
}

TEST(StrictJson, an_answer_quoting_bytes_that_are_not_utf8_is_still_written) {
    // Legend: name, text the answer quotes, expected answer.
    struct Case {
        const char* name;
        std::string quoted;
        std::string expected;
    } cases[] = {
        {"a 0xFF byte", "bad \xFF byte", "{\"refused\":\"bad \xEF\xBF\xBD byte\"}"},
        {"a lone surrogate as UTF-8", "\xED\xA0\x80", "{\"refused\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
        {"text cut inside a character", "\xD8", "{\"refused\":\"\xEF\xBF\xBD\"}"},
        {"good text unchanged", "\xD8\xA7 ok", "{\"refused\":\"\xD8\xA7 ok\"}"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_answer_text(Json{{"refused", c.quoted}}), c.expected) << c.name;
}

// The wrapped answer is written without building the wrapping object; it must read byte for byte
// as the object's own text, whatever the value holds.
TEST(StrictJson, an_answer_under_its_key_reads_as_the_wrapping_object_would) {
    const Json values[] = {
        nullptr,
        Json::object(),
        Json::array(),
        "text with \"quotes\", \\ and \u00e9\u2014",
        std::string("bytes \xff\xfe that are not utf-8"),
        -9223372036854775807LL - 1,
        Json{{"rows", Json::array({Json{{"text", "a"}, {"value", nullptr}}, Json{{"text", nullptr}, {"value", 5}}})},
             {"undated", false}},
    };
    for (const char* key : {"ok", "error", "refused"}) {
        for (const auto& value : values) {
            SCOPED_TRACE(value.dump(-1, ' ', false, Json::error_handler_t::replace));
            EXPECT_EQ(to_answer_text(key, value), to_answer_text(Json{{key, value}}));
        }
    }
}

}  // namespace
}  // namespace tdm
