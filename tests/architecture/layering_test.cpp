// The layers of the native source include only downwards: every `#include "..."` under src/ is
// read and checked against the table below, so an upward include fails here instead of growing
// quietly into a cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// Bottom to top: a file may include its own layer and every layer listed before it. The longest
// prefix that matches a path names its layer.
struct Layer {
    const char* name;
    std::vector<std::string> prefixes;
};

const std::vector<Layer> kLayers = {
    {"util", {"util/"}},
    {"core", {"core/"}},
    {"export", {"export/"}},
    {"db", {"db/"}},
    // The search machinery keeps orders and sums of store rows; stores and it use each other.
    {"repo", {"db/repo/", "db/search/"}},
    {"services", {"services/"}},
    {"startup", {"lib."}},
    {"commands", {"commands/"}},
    {"shell", {"shell/"}},
};

std::optional<std::size_t> layer_of(const std::string& path) {
    std::optional<std::size_t> found;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < kLayers.size(); ++i) {
        for (const auto& prefix : kLayers[i].prefixes) {
            if (path.rfind(prefix, 0) == 0 && prefix.size() > longest) {
                found = i;
                longest = prefix.size();
            }
        }
    }
    return found;
}

TEST(Layering, every_source_file_has_a_layer_and_includes_only_downwards) {
    const fs::path src = TDM_SOURCE_DIR;
    const std::regex include_line(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::vector<std::string> faults;
    std::size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(src)) {
        if (!item.is_regular_file()) continue;
        auto ext = item.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        ++files;
        const std::string path = fs::relative(item.path(), src).generic_string();
        auto own = layer_of(path);
        if (!own) {
            faults.push_back(path + " lies in no layer");
            continue;
        }
        std::ifstream in(item.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, include_line)) continue;
            const std::string target = m[1];
            auto theirs = layer_of(target);
            if (!theirs) {
                faults.push_back(path + " includes " + target + ", which lies in no layer");
            } else if (*theirs > *own) {
                faults.push_back(path + " (" + kLayers[*own].name + ") includes " + target + " (" +
                                 kLayers[*theirs].name + ")");
            }
        }
    }
    EXPECT_GT(files, 100u);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// SQL text and SQLite's C interface stay inside src/db/: services, commands and the shell reach the
// database through stores, so every statement of the program is found in one folder.
const std::regex kSqlLiteral(
    R"re((^|[^A-Za-z0-9_])(R"[A-Za-z_]*\(|")\s*(SELECT|INSERT|UPDATE|DELETE|WITH|CREATE|PRAGMA)\b)re");
const std::regex kSqliteCall(R"re(\bsqlite3_[a-z0-9_]+\s*\()re");

bool holds_sql(const std::string& line) {
    return std::regex_search(line, kSqlLiteral) || std::regex_search(line, kSqliteCall);
}

TEST(Layering, sql_text_and_sqlite_calls_stay_in_db) {
    const fs::path src = TDM_SOURCE_DIR;
    std::vector<std::string> faults;
    for (const auto& item : fs::recursive_directory_iterator(src)) {
        if (!item.is_regular_file()) continue;
        auto ext = item.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string path = fs::relative(item.path(), src).generic_string();
        if (path.rfind("db/", 0) == 0) continue;
        std::ifstream in(item.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (holds_sql(line)) faults.push_back(path + ":" + std::to_string(number) + ": " + line);
        }
    }
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(Layering, the_sql_check_tells_statements_from_words) {
    struct Case {
        const char* line;
        bool sql;
    };
    const Case cases[] = {
        {R"(constexpr auto k = "SELECT id FROM t";)", true},
        {R"(    "  UPDATE invoices SET x = 1 WHERE id = ?1")", true},
        {R"(db.exec("PRAGMA quick_check"))", true},
        {R"x(auto q = R"sql(WITH t AS (SELECT 1) SELECT * FROM t)sql";)x", true},
        {R"(sqlite3_step(stmt);)", true},
        {R"(return AppError::validation("Select a customer");)", false},
        {R"(// SELECT in a comment names no statement)", false},
        {R"(log::info("deleted {} rows", n);)", false},
        {R"(my_sqlite3_helper_name = 1;)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(holds_sql(c.line), c.sql) << c.line;
}

TEST(Layering, the_table_places_paths_as_intended) {
    struct Case {
        const char* path;
        const char* layer;
    };
    const Case cases[] = {
        {"util/ulid.h", "util"},          {"core/instant.h", "core"},
        {"db/connection.h", "db"},        {"db/migrations.cpp", "db"},        {"db/search/products_search.h", "repo"}, {"db/check/backup_copy.h", "db"},
        {"db/repo/customers/customers.h", "repo"},  {"services/invoice/save.h", "services"},
        {"services/app_state.h", "services"}, {"lib.h", "startup"},
        {"commands/write.h", "commands"}, {"shell/main.cpp", "shell"},
    };
    for (const auto& c : cases) {
        auto layer = layer_of(c.path);
        ASSERT_TRUE(layer) << c.path;
        EXPECT_STREQ(kLayers[*layer].name, c.layer) << c.path;
    }
    EXPECT_FALSE(layer_of("catalog/catalog.h"));
}

}  // namespace
}  // namespace tdm::testing
