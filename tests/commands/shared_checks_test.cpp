// The shared input checks: text, reasons, LIKE patterns, pictures, paging and soft deletion.
#include <gtest/gtest.h>

#include "core/image.h"
#include "core/page.h"
#include "core/text_checks.h"
#include "db/repo/soft_delete.h"
#include "support/shop_fixture.h"
#include "util/base64.h"

namespace tdm::testing {
namespace {

// Feeds the shared checks with values on both sides of their bounds and compares the cleaned value
// or the error key that comes back. Most of these checks are plain functions and run without a
// shop; only soft deletion needs a database, and so a fixture. Checks that can fail return a
// result that is tested before its value or its error is read. Reasons pass from 3 to 200
// characters, counted after trimming.
TEST(SharedChecks, reasons_count_characters_after_trimming) {
    struct Case {
        std::string reason;
        bool passes;
    } cases[] = {
        {"  ab  ", false},
        {"abc", true},
        {std::string(200, 'r'), true},
        {std::string(201, 'r'), false},
        {"\xD8\xA7\xD8\xA8\xD8\xAA", true},  // three Urdu letters: six bytes, three characters
        {"\xE2\x80\x83"
         "ab"
         "\xC2\xA0",
         false},  // Unicode white space is trimmed too
    };
    for (const auto& c : cases) {
        auto r = require_reason(c.reason);
        EXPECT_EQ(r.ok(), c.passes) << c.reason;
        if (!r) {
            EXPECT_EQ(r.error().detail(), "errors.reasonRequired");
        }
    }
    // The caller gets the trimmed text back and should store that, not what was typed.
    EXPECT_EQ(*require_reason("  abc  "), "abc");
}

// The two checks differ on blank text: require_max_len accepts it as empty, require_text refuses
// it. They also differ in the key: require_text gives the caller's key for blank and over-long
// text alike, require_max_len gives errors.tooLong.
TEST(SharedChecks, text_limits) {
    EXPECT_EQ(*require_max_len("   ", 5), "");
    EXPECT_EQ(require_text("   ", 5, "errors.nameRequired").error().detail(), "errors.nameRequired");
    EXPECT_EQ(*require_text("abcde", 5, "errors.nameRequired"), "abcde");
    EXPECT_EQ(require_text("abcdef", 5, "errors.nameRequired").error().detail(), "errors.nameRequired");
    EXPECT_EQ(require_max_len("abcdef", 5).error().detail(), "errors.tooLong");
}

// The text is trimmed, its %, _ and backslash are escaped, and a % is put at each end. Blank input
// becomes "%%", which matches any text. SQLite has no default escape character, so a LIKE using
// these patterns must name the backslash in an ESCAPE clause.
TEST(SharedChecks, escape_like_makes_a_literal_contains_pattern) {
    EXPECT_EQ(escape_like("50%_off"), "%50\\%\\_off%");
    EXPECT_EQ(escape_like("a\\b"), "%a\\\\b%");
    EXPECT_EQ(escape_like("   "), "%%");
}

// The declared type goes in unchecked, so a case can claim one type and carry another's bytes.
std::string data_url(const std::string& declared, const std::vector<unsigned char>& bytes) {
    return "data:" + declared + ";base64," + base64::encode(bytes);
}

TEST(SharedChecks, image_data_urls) {
    std::vector<unsigned char> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 1, 2};
    std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xE0};
    std::vector<unsigned char> webp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0};
    std::vector<unsigned char> gif = {'G', 'I', 'F', '8', '9', 'a'};
    // The size limit applies to the decoded bytes: exactly kMaxImageBytes passes and one more is
    // refused, although the base64 text is about a third longer. Three leading bytes and zeros are
    // enough to pass, so the check does not decode the picture.
    std::vector<unsigned char> largest(kMaxImageBytes, 0);
    largest[0] = 0xFF, largest[1] = 0xD8, largest[2] = 0xFF;
    auto too_large = largest;
    too_large.push_back(0);

    // Legend: data URL, expected media type or error key.
    struct Case {
        std::string url;
        std::string expected;
    } cases[] = {
        {data_url("image/png", png), "image/png"},
        {data_url("image/png", jpeg), "image/jpeg"},  // the bytes decide, not the declaration
        {data_url("image/webp", webp), "image/webp"},
        {data_url("image/gif", gif), "errors.imageInvalid"},
        {data_url("image/jpeg", largest), "image/jpeg"},
        {data_url("image/jpeg", too_large), "errors.imageTooLarge"},
        {"data:image/png," + base64::encode(png), "errors.imageInvalid"},
        {"DATA:image/png;base64," + base64::encode(png), "errors.imageInvalid"},
        {"data:image/png;base64,iVBO\nRw0KGgoBAg==", "errors.imageInvalid"},
        {"data:image/png;base64,iVBORw0KGgoBAg=", "errors.imageInvalid"},
        {data_url("image/png", png) + "  \n", "image/png"},
    };
    for (const auto& c : cases) {
        auto r = validate_image_data_url(c.url);
        // One comparison serves both outcomes: the media type on success, the error key otherwise.
        EXPECT_EQ(r ? r->mediaType : r.error().detail(), c.expected) << c.url.substr(0, 60);
    }
    EXPECT_EQ(encode_image_data_url(png, "image/png"), data_url("image/png", png));
}

// A limit is held between 1 and 500 and is 100 when none is given; the third argument replaces
// that default. A negative offset becomes 0 and a huge one stops at kLargestOffset.
TEST(SharedChecks, paging_clamps) {
    EXPECT_EQ(clamp_paging(0, std::nullopt).limit, 1);
    EXPECT_EQ(clamp_paging(10'000, std::nullopt).limit, 500);
    EXPECT_EQ(clamp_paging(std::nullopt, std::nullopt).limit, 100);
    EXPECT_EQ(clamp_paging(std::nullopt, -5).offset, 0);
    EXPECT_EQ(clamp_paging(500, INT64_MAX).offset, kLargestOffset);
    EXPECT_EQ(clamp_paging(std::nullopt, std::nullopt, 200, 1000).limit, 200);
}

TEST(SharedChecks, stored_dates_that_do_not_parse_are_internal_faults) {
    EXPECT_TRUE(stored_date("2026-02-28"));
    for (const char* bad : {"2026-02-30", "2026-2-28", "yesterday", ""}) {
        auto r = stored_date(bad);
        // Must stop the test on success, since there would be no error to read below.
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().display(), "internal: bad date");
    }
}

class SoftDelete : public ShopFixture {};

TEST_F(SoftDelete, a_second_delete_is_not_found_and_keeps_the_first) {
    auto admin = sign_in_as(Role::admin);
    // The deletions below address the row as id 1, so it must be the first brand in the table.
    exec("INSERT INTO brands (uuid, name, created_at, updated_at) VALUES ('01J0000000000000000000BRND', 'Shell', "
         "'2026-10-09T08:15:00.000Z', '2026-10-09T08:15:00.000Z')");
    auto conn = state->lock_db();
    auto tx = db::WriteTx::begin(*conn);
    ASSERT_TRUE(
        repo::soft_delete(*conn, repo::SoftDeleteTable::brands, 1, "2026-10-09T08:15:00.000Z", admin, "first reason"));
    auto again =
        repo::soft_delete(*conn, repo::SoftDeleteTable::brands, 1, "2026-10-10T08:15:00.000Z", admin, "second reason");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind(), ErrorKind::NotFound);
    // Read through the connection that holds the open transaction, which sees its own uncommitted
    // change.
    EXPECT_EQ(conn->query_text("SELECT delete_reason FROM brands WHERE id = 1")->value_or(""), "first reason");
}

}  // namespace
}  // namespace tdm::testing
