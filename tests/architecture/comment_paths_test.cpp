// A comment that sends the reader to a file names one that exists: every source path in a `//`
// comment of the native sources, the tests and the benchmarks is found from the commenting file's
// own folder, from src/ or from the checkout's top, so a file renamed or removed fails here
// instead of leaving its readers a dead end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// The source paths a line's comment names: a file name with a source extension, with or without
// its folders. A path inside an address (after "://" or a port's colon) is not one.
std::vector<std::string> named_paths(const std::string& line) {
    const auto comment = line.find("//");
    if (comment == std::string::npos) return {};
    static const std::regex path(
        R"re((?:^|[^\w./:-])((?:[A-Za-z_][\w.-]*/)*[\w-]+\.(?:h|cpp|ts|tsx|mjs|js|md))(?![\w/]))re");
    std::vector<std::string> found;
    const std::string text = line.substr(comment + 2);
    for (std::sregex_iterator it(text.begin(), text.end(), path), end; it != end; ++it) found.push_back((*it)[1]);
    return found;
}

bool exists_from(const fs::path& folder, const fs::path& top, const std::string& named) {
    return fs::exists(folder / named) || fs::exists(top / "src" / named) || fs::exists(top / named);
}

TEST(CommentPaths, every_source_path_named_in_a_comment_exists) {
    const fs::path top = fs::path(TDM_SOURCE_DIR).parent_path();
    std::vector<std::string> dead;
    std::size_t named = 0;
    for (const char* tree : {"src", "tests", "bench"}) {
        for (const auto& item : fs::recursive_directory_iterator(top / tree)) {
            const auto ext = item.path().extension();
            if (!item.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(item.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                for (const auto& path : named_paths(line)) {
                    ++named;
                    if (exists_from(item.path().parent_path(), top, path)) continue;
                    dead.push_back(fs::relative(item.path(), top).generic_string() + ":" + std::to_string(number) +
                                   ": " + path);
                }
            }
        }
    }
    EXPECT_GT(named, 100u);
    EXPECT_TRUE(dead.empty()) << ::testing::PrintToString(dead);
}

TEST(CommentPaths, the_check_reads_paths_from_comments_only) {
    const struct {
        const char* line;
        std::vector<std::string> paths;
    } cases[] = {
        {"// the connection (db/connection.h) holds them", {"db/connection.h"}},
        {"// see layering_test.cpp, core/wire.h and docs/layers.md.",
         {"layering_test.cpp", "core/wire.h", "docs/layers.md"}},
        {R"(#include "db/connection.h"  // the connection)", {}},
        {"    s.src = 'http://127.0.0.1:9/foreign.js';", {}},
        {"// a file the program writes: info.json", {}},
        {"// the page's frontend/src/ui/ItemSearch.tsx", {"frontend/src/ui/ItemSearch.tsx"}},
    };
    for (const auto& c : cases) EXPECT_EQ(named_paths(c.line), c.paths) << c.line;
}

}  // namespace
}  // namespace tdm::testing
