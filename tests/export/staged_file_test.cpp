// A staged export appears under its name only when put in place; dropped before, it leaves
// nothing behind.
#include <gtest/gtest.h>

#include <fstream>

#include "export/staged_file.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

TEST(StagedFile, appears_only_when_put_in_place) {
    TempDir dir;
    const auto target = dir.path() / "out.json";
    {
        auto staged = exports::StagedFile::write(target, "abc");
        ASSERT_TRUE(staged);
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }  // dropped before put in place
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    std::ofstream(target) << "older";
    auto staged = exports::StagedFile::write(target, "new bytes");
    ASSERT_TRUE(staged);
    ASSERT_TRUE(staged->put_in_place());
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new bytes");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The target turned into something else between the write and the rename is not replaced.
TEST(StagedFile, a_target_that_became_a_link_is_refused_at_the_rename) {
    TempDir dir;
    const auto target = dir.path() / "out.csv";
    auto staged = exports::StagedFile::write(target, "bytes");
    ASSERT_TRUE(staged);
    std::ofstream(dir.path() / "elsewhere") << "kept";
    std::filesystem::create_symlink(dir.path() / "elsewhere", target);
    auto placed = staged->put_in_place();
    ASSERT_FALSE(placed);
    EXPECT_EQ(to_api_error(placed.error()).messageKey, "errors.exportFailed");
    EXPECT_TRUE(std::filesystem::is_symlink(target));
}

// A file name may take up to 255 bytes; the temporary name beside it must fit as well.
TEST(StagedFile, a_name_near_the_limit_is_exported) {
    TempDir dir;
    const auto target = dir.path() / (std::string(236, 'r') + ".csv");
    auto staged = exports::StagedFile::write(target, "bytes");
    ASSERT_TRUE(staged) << staged.error().display();
    ASSERT_TRUE(staged->put_in_place());
    EXPECT_TRUE(std::filesystem::is_regular_file(target));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace tdm::testing
