// Commands decode, guard, call one service and encode: a write to the store goes through a service,
// where the rules that guard it live. This reads the stores' sources to learn which of their
// functions write (a statement that inserts, updates, deletes or replaces rows, directly or through
// another store function that does), then fails on a command that calls one of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// What one store source defines: its statement constants and its functions, each with its text.
struct StoreUnits {
    // Keyed by the constant's name; the text runs from the declaration to the line holding its
    // first semicolon, so SQL split over several adjacent literals is kept whole.
    std::map<std::string, std::string> constants;
    // Overloads share one key and their texts are joined, so a name counts as a writer as soon as
    // one of its overloads writes.
    std::map<std::string, std::string> functions;
};

// The verb must be the first word inside a quote: `"DELETE FROM "` matches, while a SELECT that
// mentions UPDATE later on does not. The match is case-sensitive.
const std::regex kWriteStatement(R"re("\s*(INSERT|UPDATE|DELETE|REPLACE)\b)re");
const std::regex kConstantStart(R"re(^\s*(static\s+)?constexpr\s+(std::string_view|const char\s*\*)\s+(k\w+)\s*=)re");
// This also matches keywords such as `if (` and member calls such as `db.run(`; writers() gives a
// match weight only when the name is already in its set of writers.
const std::regex kCalledName(R"re(\b([a-z_][a-z_0-9]*)\s*\()re");
const std::regex kConstantName(R"re(\b(k[A-Z]\w*)\b)re");

// Cutting the comment off keeps a quoted SQL verb or a store call mentioned in prose from being
// read as code. A line without a comment comes back whole.
std::string code_part(const std::string& line) {
    const auto comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

// A definition starts at the line's first column; everything else at that column is skipped.
bool starts_definition(const std::string& line) {
    // The empty test must come first because the later ones read line[0]. The cast is needed
    // because std::isspace is undefined for negative char values.
    if (line.empty() || std::isspace(static_cast<unsigned char>(line[0])) || line[0] == '}' || line[0] == '#')
        return false;
    static const char* const kNotFunctions[] = {"//",   "namespace", "using",    "struct",   "class",
                                                "enum", "TDM_",      "template", "constexpr"};
    for (const char* prefix : kNotFunctions) {
        // rfind with position 0 can match only at the start of the line, which makes it a
        // starts-with test.
        if (line.rfind(prefix, 0) == 0) return false;
    }
    // Just the opening parenthesis is asked for, so a signature that runs over several lines, such
    // as list_rows in the test below, still counts as a definition.
    return line.find('(') != std::string::npos;
}

// Takes the last identifier before the first parenthesis: `Result<void> add_row(db::Db& db) {`
// gives add_row. With no identifier there the result is empty, which read_store treats as no
// function being open.
std::string defined_name(const std::string& line) {
    const std::string head = line.substr(0, line.find('('));
    static const std::regex last_name(R"re(([A-Za-z_][A-Za-z_0-9]*)\s*$)re");
    std::smatch m;
    return std::regex_search(head, m, last_name) ? m[1].str() : std::string();
}

// Works line by line with at most one unit open, either a constant or a function. While one is
// open, every line belongs to it; with none open, a line that starts neither is dropped.
StoreUnits read_store(std::istream& in) {
    StoreUnits units;
    std::string line, constant, function;
    int depth = 0;
    bool opened = false;
    while (std::getline(in, line)) {
        std::smatch m;
        if (function.empty() && constant.empty() && std::regex_search(line, m, kConstantStart)) {
            constant = m[3];
        } else if (function.empty() && constant.empty() && starts_definition(line)) {
            function = defined_name(line);
            depth = 0;
            opened = false;
        }
        // getline drops the newline, so it is put back; without it the last word of one line would
        // join the first word of the next.
        const std::string code = code_part(line) + "\n";
        if (!constant.empty()) {
            units.constants[constant] += code;
            if (code.find(';') != std::string::npos) constant.clear();
        } else if (!function.empty()) {
            units.functions[function] += code;
            // Literals are blanked for the brace count alone, since a "{" inside a string would
            // keep the function open and swallow the ones after it. The stored text keeps its
            // literals, because the SQL is in them.
            static const std::regex literal(R"re("(\\.|[^"\\])*"|'(\\.|[^'\\])*')re");
            for (char c : std::regex_replace(code, literal, "\"\"")) {
                if (c == '{') {
                    ++depth;
                    opened = true;
                } else if (c == '}') {
                    --depth;
                } else if (c == ';' && !opened) {
                    break;  // a declaration with no body
                }
            }
            // Checked at the end of the line, so a one-line body opens and closes at once. A
            // signature still waiting for its brace has neither opened nor met a semicolon and
            // stays open.
            if ((opened && depth == 0) || (!opened && code.find(';') != std::string::npos)) function.clear();
        }
    }
    return units;
}

// The names of store functions that write, given every store source's units.
std::set<std::string> writers(const std::vector<StoreUnits>& stores) {
    // Constants are pooled by bare name over all the stores, so a name that holds a write in one
    // source counts as a write wherever a store function uses it.
    std::set<std::string> write_constants;
    std::map<std::string, std::string> bodies;
    for (const auto& store : stores) {
        for (const auto& [name, text] : store.constants) {
            if (std::regex_search(text, kWriteStatement)) write_constants.insert(name);
        }
        for (const auto& [name, text] : store.functions) bodies[name] += text;
    }
    std::set<std::string> found;
    for (const auto& [name, body] : bodies) {
        bool writes = std::regex_search(body, kWriteStatement);
        for (std::sregex_iterator it(body.begin(), body.end(), kConstantName), end; !writes && it != end; ++it) {
            writes = write_constants.count((*it)[1]) > 0;
        }
        if (writes) found.insert(name);
    }
    // A function that calls a writer writes too.
    for (bool grew = true; grew;) {
        // Repeats until a pass adds nothing. If a calls b and b calls the writer c, the first pass
        // adds b, the second adds a and the third ends the loop. It must end, as the set only
        // grows and cannot outgrow the bodies.
        grew = false;
        for (const auto& [name, body] : bodies) {
            if (found.count(name)) continue;
            for (std::sregex_iterator it(body.begin(), body.end(), kCalledName), end; it != end; ++it) {
                if ((*it)[1] != name && found.count((*it)[1])) {
                    found.insert(name);
                    grew = true;
                    break;
                }
            }
        }
    }
    return found;
}

// Each `repo::name(` or `search::name(` call of a writer, as "line: text".
std::vector<std::string> writer_calls(std::istream& in, const std::set<std::string>& writes) {
    // The qualifier is part of the match, so services::add_row( is passed over even though a store
    // function has the same name.
    static const std::regex store_call(R"re(\b(repo|search)::([a-z_][a-z_0-9]*)\s*\()re");
    std::vector<std::string> found;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string code = code_part(line);
        for (std::sregex_iterator it(code.begin(), code.end(), store_call), end; it != end; ++it) {
            if (writes.count((*it)[2])) found.push_back(std::to_string(number) + ": " + (*it)[0].str());
        }
    }
    return found;
}

bool is_source(const fs::path& path) { return path.extension() == ".cpp" || path.extension() == ".h"; }

TEST(StoreWrites, commands_write_only_through_services) {
    const fs::path src = TDM_SOURCE_DIR;
    std::vector<StoreUnits> stores;
    for (const char* folder : {"db/repo", "db/search"}) {
        for (const auto& item : fs::recursive_directory_iterator(src / folder)) {
            if (!item.is_regular_file() || item.path().extension() != ".cpp") continue;
            std::ifstream in(item.path());
            stores.push_back(read_store(in));
        }
    }
    // Run once over all the stores together, so that a function calling a writer from another
    // source is found too.
    const auto writes = writers(stores);
    // Guards against an empty pass: if the reading of the stores broke and found no writers, no
    // command could be at fault and the check below would succeed.
    EXPECT_GT(writes.size(), 50u) << "the stores' writers were not found";

    std::vector<std::string> faults;
    for (const auto& item : fs::recursive_directory_iterator(src / "commands")) {
        if (!item.is_regular_file() || !is_source(item.path())) continue;
        std::ifstream in(item.path());
        for (const auto& call : writer_calls(in, writes)) {
            faults.push_back("commands/" + item.path().filename().string() + ":" + call);
        }
    }
    // The faults are gathered into one message, so a single run shows every call to move.
    std::string listed;
    for (const auto& fault : faults) listed += fault + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " store writes called from commands:\n" << listed;
}

// Feeds the readers a small store and a small command. helper writes through a constant, add_row
// through helper, and void_row and soft_delete through literals of their own; the functions that
// use kRead must stay out.
TEST(StoreWrites, the_reading_of_stores_finds_writers_and_their_callers) {
    std::istringstream store(R"src(namespace tdm::repo {
namespace {
constexpr std::string_view kInsert =
    "INSERT INTO t (a) "
    "VALUES (?1)";
constexpr const char* kRead = "SELECT a FROM t";
Result<void> helper(db::Db& db) { return db.run(kInsert); }
Result<int> one_line_read(db::Db& db) { return db.query_int(kRead, "{"); }
}  // namespace

Result<void> add_row(db::Db& db) {
    return helper(db);
}

Result<int> count_rows(db::Db& db) {
    return db.query_int(kRead);
}

Result<void> void_row(db::Db& db, std::int64_t id) {
    // A comment that says "UPDATE" writes nothing.
    return db.run("UPDATE t SET voided = 1 WHERE id = ?1", id);
}

Result<void> soft_delete(db::Db& db, const std::string& table) {
    return db.run("DELETE FROM " + table);
}

Result<std::vector<int>> list_rows(db::Db& db,
                                   int limit) {
    return read_all(db, kRead, limit);
}
}  // namespace tdm::repo
)src");
    const auto writes = writers({read_store(store)});
    EXPECT_EQ(writes, (std::set<std::string>{"add_row", "helper", "soft_delete", "void_row"}));

    std::istringstream command(R"src(auto n = TRY(repo::count_rows(w.db));
TRY(repo::add_row(w.db));
// repo::void_row(db) in a comment is no call
TRY(services::add_row(db));
)src");
    EXPECT_EQ(writer_calls(command, writes), (std::vector<std::string>{"2: repo::add_row("}));
}

}  // namespace
}  // namespace tdm::testing
