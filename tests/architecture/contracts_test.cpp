// Every public function that takes the connection says in its header what it requires of its
// caller, in the words of db/contracts.h, and its definition checks exactly that at entry with the
// macros of the same clauses. This reads the headers' REQUIRES sentences and the definitions'
// macros and fails where they part: a clause stated and not checked, one checked and not stated,
// or a function that states none.
//
// A REQUIRES sentence in a header's opening comment (before `#pragma once`) holds for every
// function of the header; one in the comment right above a declaration (or a run of them) holds
// for those, on top. A public function is one declared at the start of a line in a header, not a
// member of a class.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

enum Clause : unsigned { kLocked = 1, kWriteTransaction = 2, kNoTransaction = 4 };

// The header words and the entry macros of each clause; a write transaction is the lock's too.
struct ClauseWords {
    const char* words;
    const char* macro;
    unsigned clauses;
};
constexpr ClauseWords kClauses[] = {
    {"connection locked", "TDM_REQUIRES_LOCK", kLocked},
    {"inside the caller's write transaction", "TDM_REQUIRES_WRITE_TX", kLocked | kWriteTransaction},
    {"no transaction open", "TDM_REQUIRES_NO_TRANSACTION", kNoTransaction},
};

std::string clause_names(unsigned clauses) {
    std::string names;
    for (const auto& c : kClauses) {
        if ((clauses & c.clauses) == c.clauses && (c.clauses != kLocked || !(clauses & kWriteTransaction))) {
            names += names.empty() ? c.words : std::string(" + ") + c.words;
        }
    }
    return names.empty() ? "nothing" : names;
}

unsigned stated_in(const std::string& sentence) {
    unsigned clauses = 0;
    for (const auto& c : kClauses) {
        if (sentence.find(c.words) != std::string::npos) clauses |= c.clauses;
    }
    return clauses;
}

unsigned checked_in(const std::string& body) {
    static const std::regex macro(R"re(\b(TDM_REQUIRES_\w+)\s*\()re");
    unsigned clauses = 0;
    for (std::sregex_iterator it(body.begin(), body.end(), macro), end; it != end; ++it) {
        for (const auto& c : kClauses) {
            if ((*it)[1] == c.macro) clauses |= c.clauses;
        }
    }
    return clauses;
}

// The clauses of every REQUIRES sentence in a comment's text.
unsigned required_by(const std::string& comment_lines) {
    static const std::regex sentence(R"re(REQUIRES( \([^)]*\))?:(.*?)(\.(\s|$)|$))re");
    static const std::regex spaces(R"re(\s+)re");
    const std::string comment = std::regex_replace(comment_lines, spaces, " ");
    unsigned clauses = 0;
    for (std::sregex_iterator it(comment.begin(), comment.end(), sentence), end; it != end; ++it) {
        clauses |= stated_in((*it)[2]);
    }
    return clauses;
}

// A function declared or defined at the start of a line, with the comment right above it.
struct Function {
    std::string name;
    int parameters = 0;
    std::string parameter_text;
    std::string text;
    std::string comment;
    int line = 0;
    bool has_body = false;
};

struct SourceFile {
    std::vector<Function> functions;
    std::string opening_comment;  // the comment lines before `#pragma once`
};

std::string code_part(const std::string& line) {
    const auto comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

bool starts_function(const std::string& line) {
    if (line.empty() || std::isspace(static_cast<unsigned char>(line[0]))) return false;
    static const char* const kNotFunctions[] = {"//",   "namespace", "using", "struct",   "class",     "enum",
                                                "TDM_", "#",         "}",     "template", "constexpr", "extern"};
    for (const char* prefix : kNotFunctions) {
        if (line.rfind(prefix, 0) == 0) return false;
    }
    return line.find('(') != std::string::npos;
}

// The text inside the first parentheses, and the count of what they list.
std::pair<std::string, int> parameters_of(const std::string& text) {
    const auto open = text.find('(');
    int depth = 0, count = 0;
    bool any = false;
    std::string inside;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '<' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == '>' || c == ']' || c == '}') --depth;
        if (depth == 0) break;
        if (i == open) continue;
        if (!std::isspace(static_cast<unsigned char>(c))) any = true;
        if (c == ',' && depth == 1) ++count;
        inside += c;
    }
    return {inside, any ? count + 1 : 0};
}

std::string name_of(const std::string& text) {
    static const std::regex last_name(R"re(([A-Za-z_]\w*)\s*$)re");
    const std::string head = text.substr(0, text.find('('));
    std::smatch m;
    return std::regex_search(head, m, last_name) ? m[1].str() : std::string();
}

bool takes_the_connection(const std::string& parameters) {
    static const std::regex connection(R"re((^|[^\w:])(db::)?Db\s*&)re");
    static const std::regex read_only(R"re(\bconst\s+(db::)?Db\s*&)re");
    return std::regex_search(parameters, connection) && !std::regex_search(parameters, read_only);
}

SourceFile read_source(std::istream& in) {
    SourceFile file;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    bool opening = true;
    std::string comment;
    bool in_comment = false;
    for (std::size_t i = 0; i < lines.size();) {
        const std::string& line = lines[i];
        if (line.rfind("#pragma once", 0) == 0) opening = false;
        if (line.rfind("//", 0) == 0) {
            if (!in_comment) comment.clear();
            comment += line.substr(2) + " ";
            if (opening) file.opening_comment += line.substr(2) + " ";
            in_comment = true;
            ++i;
            continue;
        }
        in_comment = false;
        if (line.find_first_not_of(" \t") == std::string::npos) comment.clear();
        if (!starts_function(line)) {
            ++i;
            continue;
        }
        Function f;
        f.line = static_cast<int>(i) + 1;
        f.comment = comment;
        int depth = 0;
        for (bool done = false; i < lines.size() && !done; ++i) {
            static const std::regex literal(R"re("(\\.|[^"\\])*"|'(\\.|[^'\\])*')re");
            const std::string code = std::regex_replace(code_part(lines[i]), literal, "\"\"");
            f.text += code + "\n";
            for (char c : code) {
                if (c == '{') {
                    ++depth;
                    f.has_body = true;
                } else if (c == '}') {
                    --depth;
                } else if (c == ';' && !f.has_body && depth == 0) {
                    done = true;
                    break;
                }
            }
            // A line that ends with every brace closed ends the definition (a `= {}` default
            // argument opens and closes one before the body's).
            if (f.has_body && depth == 0) done = true;
        }
        f.name = name_of(f.text);
        std::tie(f.parameter_text, f.parameters) = parameters_of(f.text);
        file.functions.push_back(std::move(f));
    }
    return file;
}

struct NamedText {
    fs::path path;
    std::string text;
};

// "path:line: name states X, checks Y" for every public function taking the connection whose
// header and definition disagree, or that states nothing.
std::vector<std::string> contract_faults(const std::vector<NamedText>& headers, const std::vector<NamedText>& sources) {
    struct Definition {
        fs::path path;
        unsigned checked;
    };
    std::map<std::pair<std::string, int>, std::vector<Definition>> definitions;
    for (const auto& source : sources) {
        std::istringstream in(source.text);
        for (const auto& f : read_source(in).functions) {
            if (f.has_body) definitions[{f.name, f.parameters}].push_back({source.path, checked_in(f.text)});
        }
    }
    std::vector<std::string> faults;
    for (const auto& header : headers) {
        std::istringstream in(header.text);
        const SourceFile file = read_source(in);
        const unsigned for_all = required_by(file.opening_comment);
        for (const auto& f : file.functions) {
            if (!takes_the_connection(f.parameter_text)) continue;
            const std::string where = header.path.string() + ":" + std::to_string(f.line) + ": " + f.name;
            const unsigned stated = for_all | required_by(f.comment);
            unsigned checked = 0;
            if (f.has_body) {
                checked = checked_in(f.text);
            } else {
                // Its definition: beside the header, else in the header's folder, else the only one.
                std::vector<Definition> beside, in_folder;
                const auto& all = definitions[{f.name, f.parameters}];
                for (const auto& d : all) {
                    if (d.path.parent_path() != header.path.parent_path()) continue;
                    (d.path.stem() == header.path.stem() ? beside : in_folder).push_back(d);
                }
                const auto& found = !beside.empty() ? beside : !in_folder.empty() ? in_folder : all;
                if (found.empty() || (beside.empty() && in_folder.empty() && all.size() > 1)) {
                    faults.push_back(where + ": no definition found");
                    continue;
                }
                for (const auto& d : found) checked |= d.checked;
            }
            if (stated == 0 || stated != checked) {
                faults.push_back(where + " states " + clause_names(stated) + ", checks " + clause_names(checked));
            }
        }
    }
    return faults;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Contracts, every_function_taking_the_connection_checks_what_its_header_states) {
    const fs::path src = TDM_SOURCE_DIR;
    std::vector<NamedText> headers, sources;
    for (const auto& item : fs::recursive_directory_iterator(src)) {
        if (!item.is_regular_file()) continue;
        const auto relative = fs::relative(item.path(), src);
        if (item.path().extension() == ".h") headers.push_back({relative, read_all(item.path())});
        if (item.path().extension() == ".cpp") sources.push_back({relative, read_all(item.path())});
    }
    std::size_t functions = 0;
    for (const auto& header : headers) {
        std::istringstream in(header.text);
        for (const auto& f : read_source(in).functions) functions += takes_the_connection(f.parameter_text) ? 1 : 0;
    }
    EXPECT_GT(functions, 500u) << "the functions that take the connection were not found";

    const auto faults = contract_faults(headers, sources);
    std::string listed;
    for (const auto& fault : faults) listed += fault + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " functions whose header and entry checks part:\n" << listed;
}

TEST(Contracts, the_reading_finds_a_clause_stated_or_checked_alone) {
    const NamedText header{"repo/rows.h", R"src(// The rows store.
// REQUIRES (all): connection locked.
#pragma once

namespace tdm::repo {

// Reads a row.
Result<int> read_row(db::Db& db, int id);

// REQUIRES: inside the caller's write
// transaction.
Result<void> write_row(db::Db& db, int id);
Result<void> write_rows(db::Db& db, const std::vector<int>& ids);

// Stated, never checked.
// REQUIRES: inside the caller's write transaction.
Result<void> unchecked_writer(db::Db& db);

Result<void> checked_beyond_its_header(db::Db& db);

// A value with no connection states nothing.
int plain(int a, int b);

template <typename Read>
Result<int> inline_reader(db::Db& db, Read read) {
    TDM_REQUIRES_LOCK(db);
    return read(db);
}

}  // namespace tdm::repo
)src"};
    const NamedText source{"repo/rows.cpp", R"src(namespace tdm::repo {

Result<int> read_row(db::Db& db, int id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int("SELECT a FROM t WHERE id = ?1 -- {", id);
}

Result<void> write_row(db::Db& db,
                       int id) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run("UPDATE t SET a = 1 WHERE id = ?1", id);
}

Result<void> write_rows(db::Db& db, const std::vector<int>& ids) {
    TDM_REQUIRES_WRITE_TX(db);
    for (int id : ids) TRY(write_row(db, id));
    return {};
}

Result<void> unchecked_writer(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return db.run("DELETE FROM t");
}

Result<void> checked_beyond_its_header(db::Db& db) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run("DELETE FROM t");
}

}  // namespace tdm::repo
)src"};
    EXPECT_EQ(contract_faults({header}, {source}),
              (std::vector<std::string>{
                  "repo/rows.h:17: unchecked_writer states inside the caller's write transaction, checks connection "
                  "locked",
                  "repo/rows.h:19: checked_beyond_its_header states connection locked, checks inside the caller's "
                  "write transaction",
              }));

    // With no sentence in its opening comment, a function whose own comment states nothing is a fault.
    const NamedText bare{"repo/bare.h", "#pragma once\n// Reads a row.\nResult<int> read_row(db::Db& db, int id);\n"};
    EXPECT_EQ(contract_faults({bare}, {source}),
              (std::vector<std::string>{"repo/bare.h:3: read_row states nothing, checks connection locked"}));
}

}  // namespace
}  // namespace tdm::testing
