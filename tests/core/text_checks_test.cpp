// The shared text checks refuse a NUL character, which C strings (printing, exports) would cut
// the text at, with the key each check already answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/phone.h"
#include "core/text_checks.h"

namespace tdm {
namespace {

using namespace std::string_literals;

TEST(TextChecks, a_nul_character_is_refused_with_the_checks_own_key) {
    // Legend: name, check, expected key.
    struct Case {
        const char* name;
        std::function<Result<std::string>()> check;
        const char* key;
    } cases[] = {
        {"required name, NUL inside", [] { return require_text("Ali\0Khan"s, 80, "errors.nameRequired"); },
         "errors.nameRequired"},
        {"required name, NUL at the end", [] { return require_text("Ali\0"s, 80, "errors.nameRequired"); },
         "errors.nameRequired"},
        {"required name, only NUL", [] { return require_text("\0"s, 80, "errors.shopNameRequired"); },
         "errors.shopNameRequired"},
        {"optional text", [] { return require_max_len("Street 5\0 Lahore"s, 300); }, "errors.tooLong"},
        {"optional text, NUL at the start", [] { return require_max_len("\0"s, 300); }, "errors.tooLong"},
        {"reason", [] { return require_reason("typed\0twice"s); }, "errors.reasonRequired"},
        {"phone",
         [] {
             return phone::clean_phone_field("0300\0"
                                             "1234567"s,
                                             true);
         },
         "errors.tooLong"},
    };
    for (const auto& c : cases) {
        auto r = c.check();
        ASSERT_FALSE(r) << c.name << ": passed as " << *r;
        EXPECT_EQ(r.error().detail(), c.key) << c.name;
    }
    EXPECT_TRUE(contains_nul("a\0"s));
    EXPECT_FALSE(contains_nul("a0"));
}

}  // namespace
}  // namespace tdm
