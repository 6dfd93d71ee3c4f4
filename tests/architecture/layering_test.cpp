// The layers of the native source include only downwards: every `#include "..."` under src/ is
// read and checked against the table below, so an upward include fails here instead of growing
// quietly into a cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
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
    {"startup", {"startup/"}},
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

// The header a line includes, and whether it was named in quotes. The project's own headers are
// checked in either form: `#include <db/...>` must not slip past the table.
struct Included {
    std::string path;
    bool quoted;
};

std::optional<Included> included_header(const std::string& line) {
    static const std::regex include_line(R"re(^\s*#\s*include\s*(["<])([^">]+)[">])re");
    std::smatch m;
    if (!std::regex_search(line, m, include_line)) return std::nullopt;
    return Included{m[2], m[1] == "\""};
}

TEST(Layering, every_source_file_has_a_layer_and_includes_only_downwards) {
    const fs::path src = TDM_SOURCE_DIR;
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
            auto included = included_header(line);
            if (!included) continue;
            const std::string& target = included->path;
            auto theirs = layer_of(target);
            if (!theirs) {
                // In angle brackets a header of no layer is a library's.
                if (included->quoted) faults.push_back(path + " includes " + target + ", which lies in no layer");
            } else if (*theirs > *own) {
                faults.push_back(path + " (" + kLayers[*own].name + ") includes " + target + " (" +
                                 kLayers[*theirs].name + ")");
            }
        }
    }
    EXPECT_GT(files, 100u);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// A header and its source are one component; no component reaches itself again through the
// components it includes, so each can be read, built and tested above the ones it stands on.
// Answers each include that closes a loop, as "includer -> included".
std::vector<std::string> include_loops(const std::map<std::string, std::set<std::string>>& includes) {
    std::vector<std::string> loops;
    for (const auto& [from, targets] : includes) {
        for (const auto& to : targets) {
            // Whether `to` reaches back to `from`.
            std::set<std::string> seen{to};
            std::vector<std::string> open{to};
            bool back = false;
            while (!open.empty() && !back) {
                auto at = includes.find(open.back());
                open.pop_back();
                if (at == includes.end()) continue;
                for (const auto& next : at->second) {
                    if (next == from) back = true;
                    if (seen.insert(next).second) open.push_back(next);
                }
            }
            if (back) loops.push_back(from + " -> " + to);
        }
    }
    return loops;
}

TEST(Layering, no_component_includes_its_way_back_to_itself) {
    const fs::path src = TDM_SOURCE_DIR;
    const auto component = [](std::string path) { return path.substr(0, path.rfind('.')); };
    std::map<std::string, std::set<std::string>> includes;
    for (const auto& item : fs::recursive_directory_iterator(src)) {
        auto ext = item.path().extension();
        if (!item.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string own = component(fs::relative(item.path(), src).generic_string());
        std::ifstream in(item.path());
        std::string line;
        while (std::getline(in, line)) {
            auto included = included_header(line);
            if (!included || !layer_of(included->path)) continue;
            const std::string theirs = component(included->path);
            if (theirs != own) includes[own].insert(theirs);
        }
    }
    EXPECT_GT(includes.size(), 100u);
    // Pairs that still include each other, each to be cut: a new loop fails, and so does a listed
    // one once it is cut, so that the list shrinks with it.
    const std::vector<std::string> still_open = {
        "db/repo/stock/stock -> db/repo/stock/stock_list_tables",
        "db/repo/stock/stock_list_tables -> db/repo/stock/stock",
        "db/search/products_row_cache -> db/search/products_search",
        "db/search/products_search -> db/search/products_row_cache",
        "services/backup/inspect -> services/backup/remembered_checks",
        "services/backup/remembered_checks -> services/backup/inspect",
        "services/industries/documents -> services/industries/industries",
        "services/industries/industries -> services/industries/documents",
    };
    EXPECT_EQ(include_loops(includes), still_open);
}

TEST(Layering, the_loop_check_finds_a_loop_through_several_components) {
    EXPECT_EQ(include_loops({{"db/a", {"db/b"}}, {"db/b", {"db/c"}}, {"db/c", {"db/a"}}, {"db/d", {"db/a"}}}),
              (std::vector<std::string>{"db/a -> db/b", "db/b -> db/c", "db/c -> db/a"}));
    EXPECT_TRUE(include_loops({{"db/a", {"db/b", "util/x"}}, {"db/b", {"util/x"}}}).empty());
}

TEST(Layering, the_include_check_reads_both_forms) {
    struct Case {
        const char* line;
        const char* path;  // null: no include
        bool quoted;
    };
    const Case cases[] = {
        {R"(#include "db/connection.h")", "db/connection.h", true},
        {R"(  #  include "services/app_state.h")", "services/app_state.h", true},
        {R"(#include <commands/write.h>)", "commands/write.h", false},
        {R"(#include <vector>)", "vector", false},
        {R"(// #include is named in a comment)", nullptr, false},
    };
    for (const auto& c : cases) {
        auto included = included_header(c.line);
        if (!c.path) {
            EXPECT_FALSE(included) << c.line;
            continue;
        }
        ASSERT_TRUE(included) << c.line;
        EXPECT_EQ(included->path, c.path) << c.line;
        EXPECT_EQ(included->quoted, c.quoted) << c.line;
    }
}

// A command writes no audit entry: the service function that makes a change writes its entry in the
// same transaction. So no command includes the audit chain's header, save the integrity report's,
// which only reads the chain, and none names a function that appends to it.
TEST(Layering, commands_write_no_audit_entries) {
    const fs::path src = TDM_SOURCE_DIR;
    static const std::regex writer(R"re(\b(write_audit|append_audit|audit_user_event|audit_user_change)\b)re");
    std::vector<std::string> faults;
    for (const auto& item : fs::recursive_directory_iterator(src / "commands")) {
        if (!item.is_regular_file()) continue;
        const std::string path = fs::relative(item.path(), src).generic_string();
        std::ifstream in(item.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            auto included = included_header(line);
            bool names_chain = included && included->path == "services/audit.h" && path != "commands/system.h";
            if (names_chain || std::regex_search(line, writer)) {
                faults.push_back(path + ":" + std::to_string(number) + ": " + line);
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// SQL text and SQLite's C interface stay inside src/db/: services, commands and the shell reach the
// database through stores, so every statement of the program is found in one folder.
// The text of each string literal on a line of code, up to a line comment. A raw literal runs to
// its closing delimiter or to the line's end; an unclosed ordinary one (a broken line) to the end.
std::vector<std::string> string_literals(const std::string& line) {
    std::vector<std::string> found;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
        if (c == '\'') {  // a character literal, '"' among them
            for (++i; i < line.size() && line[i] != '\''; ++i) {
                if (line[i] == '\\') ++i;
            }
            ++i;
            continue;
        }
        if (c != '"') {
            ++i;
            continue;
        }
        if (i > 0 && line[i - 1] == 'R') {
            const auto open = line.find('(', i);
            if (open == std::string::npos) break;
            const std::string close = ")" + line.substr(i + 1, open - i - 1) + "\"";
            const auto end = line.find(close, open);
            found.push_back(line.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1));
            if (end == std::string::npos) break;
            i = end + close.size();
            continue;
        }
        std::string text;
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            text += line[i];
        }
        found.push_back(std::move(text));
        ++i;
    }
    return found;
}

// A literal that opens with a statement's keyword: in capitals alone, or in lower case followed by
// more of the statement ("delete" or "with" alone name a mode or join words, not a statement).
// Sentence case ("Select a customer") is a message.
const std::regex kSqlUpper(
    R"re(^\s*(SELECT|INSERT|UPDATE|DELETE|REPLACE|WITH|CREATE|DROP|ALTER|PRAGMA|BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE|VACUUM|ATTACH|DETACH|ANALYZE|REINDEX)\b)re");
const std::regex kSqlLower(
    R"re(^\s*(select|insert|update|delete|replace|with|create|drop|alter|pragma|begin|commit|rollback|savepoint|release|vacuum|attach|detach|analyze|reindex)\s+[a-z_*?(0-9])re");
// Any name of SQLite's C interface, called or not (`&sqlite3_free` handed on as a deleter, a
// `sqlite3_stmt*`), and its header.
const std::regex kSqliteName(R"re(\bsqlite3(_[A-Za-z0-9_]+|\.h)\b)re");

bool holds_sql(const std::string& line) {
    for (const auto& text : string_literals(line)) {
        if (std::regex_search(text, kSqlUpper) || std::regex_search(text, kSqlLower)) return true;
    }
    const auto comment = line.find("//");
    return std::regex_search(comment == std::string::npos ? line : line.substr(0, comment), kSqliteName);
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
        // Lower case, and the statements that are neither reads nor the four writes.
        {R"(db.run("select id from t where x = ?1");)", true},
        {R"(    "  update invoices set x = 1")", true},
        {R"(run("BEGIN IMMEDIATE");)", true},
        {R"x(run("REPLACE INTO settings (k, v) VALUES (?1, ?2)");)x", true},
        {R"x(run("replace into settings (k, v) values (?1, ?2)");)x", true},
        {R"(exec("ROLLBACK TO preview; RELEASE preview");)", true},
        {R"x(auto q = R"(select 1)";)x", true},
        {R"(w.audit({"delete", "invoice", id});)", false},
        {R"(out += " with " + name;)", false},
        // A C name taken without a call, a type, the header.
        {R"(std::unique_ptr<char, decltype(&sqlite3_free)> message;)", true},
        {R"(sqlite3_stmt* stmt = nullptr;)", true},
        {R"(#include <sqlite3.h>)", true},
        // Words after a string or in a comment are no statement of their own.
        {R"(// A date "YYYY-MM-DD" with nothing after it; "BEGIN IMMEDIATE" comes first.)", false},
        {R"(return "x"; // sqlite3_step is db's)", false},
        {R"(char quote = '"'; auto s = "select nothing";)", true},
    };
    for (const auto& c : cases) EXPECT_EQ(holds_sql(c.line), c.sql) << c.line;
}

TEST(Layering, the_table_places_paths_as_intended) {
    struct Case {
        const char* path;
        const char* layer;
    };
    const Case cases[] = {
        {"util/ulid.h", "util"},
        {"core/instant.h", "core"},
        {"db/connection.h", "db"},
        {"db/migrations.cpp", "db"},
        {"db/search/products_search.h", "repo"},
        {"db/check/backup_copy.h", "db"},
        {"db/repo/customers/customers.h", "repo"},
        {"services/invoice/save.h", "services"},
        {"services/app_state.h", "services"},
        {"startup/open_shop.h", "startup"},
        {"commands/write.h", "commands"},
        {"shell/main.cpp", "shell"},
    };
    for (const auto& c : cases) {
        auto layer = layer_of(c.path);
        ASSERT_TRUE(layer) << c.path;
        EXPECT_STREQ(kLayers[*layer].name, c.layer) << c.path;
    }
    EXPECT_FALSE(layer_of("catalog/catalog.h"));
}

// The page's folders stand on floors too: a file of frontend/src imports its own floor and the
// floors below it, and a screen family imports no other family's folder (what two families share
// lies in screens/shared/ or lower). Tests and the test kits beside the screens are test support
// and are not read. The longest prefix that matches a path names its floor.
const std::vector<Layer> kPageFloors = {
    {"styles", {"styles/"}},         {"bridge", {"bridge/"}},   {"i18n", {"i18n/"}},   {"lib", {"lib/"}},
    {"testing", {"testing/"}},       {"app", {"app/"}},         {"ui", {"ui/"}},       {"print", {"print/"}},
    {"shared", {"screens/shared/"}}, {"screens", {"screens/"}}, {"frame", {"frame/"}}, {"main", {"main."}},
};

std::optional<std::size_t> page_floor_of(const std::string& path) {
    std::optional<std::size_t> found;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < kPageFloors.size(); ++i) {
        for (const auto& prefix : kPageFloors[i].prefixes) {
            if (path.rfind(prefix, 0) == 0 && prefix.size() > longest) {
                found = i;
                longest = prefix.size();
            }
        }
    }
    return found;
}

// The family of a screen's file: the folder under screens/ ("" outside the families).
std::string screen_family(const std::string& path) {
    const std::string screens = "screens/";
    if (path.rfind(screens, 0) != 0 || path.rfind("screens/shared/", 0) == 0) return "";
    const auto slash = path.find('/', screens.size());
    return slash == std::string::npos ? "" : path.substr(screens.size(), slash - screens.size());
}

// The relative module a line names in `from '...'`, a bare `import '...'` or `import('...')`; a
// package's name is no file of the page.
std::optional<std::string> imported_module(const std::string& line) {
    static const std::regex module_line(R"re((?:\bfrom\s*|^\s*import\s*|\bimport\s*\(\s*)['"](\.\.?/[^'"]*)['"])re");
    std::smatch m;
    if (!std::regex_search(line, m, module_line)) return std::nullopt;
    return std::string(m[1]);
}

bool page_test_support(const std::string& path) {
    return path.find(".test.") != std::string::npos || path.find("TestKit.") != std::string::npos;
}

// An import that runs up a floor or across screen families; "" when it stays in its place.
std::string page_import_fault(const std::string& path, const std::string& target) {
    auto own = page_floor_of(path);
    auto theirs = page_floor_of(target);
    if (!own) return path + " lies on no floor";
    if (!theirs) return path + " imports " + target + ", which lies on no floor";
    if (*theirs > *own) {
        return path + " (" + kPageFloors[*own].name + ") imports " + target + " (" + kPageFloors[*theirs].name + ")";
    }
    const auto family = screen_family(path);
    const auto their_family = screen_family(target);
    if (!family.empty() && !their_family.empty() && family != their_family) {
        return path + " (screens of " + family + ") imports " + target + " (screens of " + their_family + ")";
    }
    return "";
}

TEST(Layering, every_page_file_has_a_floor_and_imports_only_downwards) {
    const fs::path page = fs::path(TDM_SOURCE_DIR).parent_path() / "frontend" / "src";
    std::vector<std::string> faults;
    std::size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(page)) {
        if (!item.is_regular_file()) continue;
        auto ext = item.path().extension();
        if (ext != ".ts" && ext != ".tsx") continue;
        const std::string path = fs::relative(item.path(), page).generic_string();
        if (page_test_support(path)) continue;
        ++files;
        if (!page_floor_of(path)) {
            faults.push_back(path + " lies on no floor");
            continue;
        }
        std::ifstream in(item.path());
        std::string line;
        while (std::getline(in, line)) {
            auto module = imported_module(line);
            if (!module) continue;
            const auto resolved = (fs::path(path).parent_path() / *module).lexically_normal().generic_string();
            if (resolved.rfind("../", 0) == 0) {
                faults.push_back(path + " imports " + *module + ", outside the page");
                continue;
            }
            auto fault = page_import_fault(path, resolved);
            if (!fault.empty()) faults.push_back(fault);
        }
    }
    EXPECT_GT(files, 300u);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(Layering, the_page_check_reads_imports_and_tells_floors_and_families) {
    struct Read {
        const char* line;
        const char* module;  // null: no import of the page's files
    };
    const Read reads[] = {
        {R"(import { api } from '../../bridge/api';)", "../../bridge/api"},
        {R"(import type { Cell } from "../bridge/bindings.gen";)", "../bridge/bindings.gen"},
        {R"(} from './purchaseLine';)", "./purchaseLine"},
        {R"(export { Button } from '../ui/Button';)", "../ui/Button"},
        {R"(import './styles/index.css';)", "./styles/index.css"},
        {R"(      import('../bridge/openUrl').then(({ openUrl }) => openUrl(url));)", "../bridge/openUrl"},
        {R"(import { useState } from 'react';)", nullptr},
        {R"(const text = 'imported from the file';)", nullptr},
    };
    for (const auto& r : reads) {
        auto module = imported_module(r.line);
        if (!r.module) {
            EXPECT_FALSE(module) << r.line;
            continue;
        }
        ASSERT_TRUE(module) << r.line;
        EXPECT_EQ(*module, r.module) << r.line;
    }

    struct Import {
        const char* path;
        const char* target;
        bool fault;
    };
    const Import imports[] = {
        {"ui/CreditLine.tsx", "app/isInsideApp", false},
        {"print/PrintTotals.tsx", "lib/totalsBreakdown", false},
        {"screens/counter/CounterSale.tsx", "screens/shared/customers/VehicleDialog", false},
        {"screens/inventory/InventoryPage.tsx", "screens/inventory/purchases/PurchasesFrameTab", false},
        {"frame/SignedInShell.tsx", "screens/counter/CounterScreen", false},
        {"main.tsx", "styles/index.css", false},
        {"ui/CreditLine.tsx", "print/isInsideApp", true},
        {"print/PrintTotals.tsx", "screens/counter/totalsBreakdown", true},
        {"lib/percent.ts", "app/StatusContext", true},
        {"screens/products/ProductForm.tsx", "screens/jobs/MilliInput", true},
        {"screens/shared/LabelPrintDialog.tsx", "screens/products/ProductsScreen", true},
        {"screens/home/HomeDashboard.tsx", "frame/HomeLanding", true},
        {"vendor/x.ts", "bridge/api", true},
    };
    for (const auto& i : imports) {
        EXPECT_EQ(!page_import_fault(i.path, i.target).empty(), i.fault) << i.path << " -> " << i.target;
    }
}

}  // namespace
}  // namespace tdm::testing
