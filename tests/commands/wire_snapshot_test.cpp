// The wire as callers see it, held against a committed snapshot (wire_snapshot.txt beside this
// file): every command's name, guard, argument keys and types and result type, the shell's own
// calls, every record's fields with their types, every enumeration's values, the error codes with
// their message keys, and the "errors.*" keys the native side sends. A rename or a removal breaks
// a script or a page that was written against the old name, so it fails here; so does an
// addition, so that the snapshot is always updated on purpose, in the commit that changes the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "commands/command_table.h"
#include "core/error.h"
#include "shell/shell_call_catalog.h"
#include "support/permission_record.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// With TDM_SOURCE_DIR as "/repo/src" this gives "/repo/tests/commands/wire_snapshot.txt". The
// macro must not end in a slash, because parent_path() would then strip only the slash.
const fs::path kSnapshot = fs::path(TDM_SOURCE_DIR).parent_path() / "tests" / "commands" / "wire_snapshot.txt";

// The flag is read only for the permission kind. Its numeric value indexes kPermissionFlagNames,
// so that table has to stay in the order of the flag's enumeration.
std::string guard_text(const commands::Guard& guard) {
    switch (guard.kind) {
        case commands::GuardKind::none: return "none";
        case commands::GuardKind::session: return "session";
        case commands::GuardKind::admin: return "admin";
        case commands::GuardKind::manager: return "manager";
        case commands::GuardKind::permission:
            return std::string("permission ") + kPermissionFlagNames.at(static_cast<std::size_t>(guard.flag)).key;
    }
    // Reached only by a kind that has no case above.
    return "unknown";
}

// Each command becomes one line such as "command x (a: string, b: bool) -> T [session]". The set
// sorts the lines, so moving an entry within the table changes nothing, while reordering a
// command's arguments does.
void add_commands(std::set<std::string>& lines) {
    for (const auto& entry : commands::command_table()) {
        std::string args;
        for (const auto& a : entry.args) args += (args.empty() ? "" : ", ") + a.key + ": " + a.type;
        lines.insert("command " + entry.name + " (" + args + ") -> " + entry.result_type + " [" +
                     guard_text(entry.guard) + "]");
    }
}

// Gives "key: type", or "key?: type" for an optional field; a missing "optional" counts as false.
// "key" and "type" must be present and hold strings.
std::string field_text(const Json& field) {
    return field["key"].get<std::string>() + (field.value("optional", false) ? "?" : "") + ": " +
           field["type"].get<std::string>();
}

void add_types_and_shell_calls(std::set<std::string>& lines) {
    const Json catalogue = shell::describe_catalog();
    for (const auto& call : catalogue["shellCalls"]) {
        // A call without arguments has null here, which get<std::string>() would throw on; it is
        // written as "()".
        const std::string args = call["args"].is_null() ? "" : call["args"].get<std::string>();
        lines.insert("shell " + call["name"].get<std::string>() + " (" + args + ") -> " +
                     call["answer"].get<std::string>());
    }
    for (const auto& type : catalogue["types"]) {
        const std::string name = type["name"].get<std::string>();
        std::string generics;
        for (const auto& g : type.value("generics", Json::array()))
            generics += (generics.empty() ? "" : ", ") + g.get<std::string>();
        const std::string head = name + (generics.empty() ? "" : "<" + generics + ">");
        // One line per field, so a retyped field shows up as one line gone and one added, with the
        // rest of the record untouched.
        if (type["kind"] == "record") {
            for (const auto& f : type.value("fields", Json::array()))
                lines.insert("record " + head + " " + field_text(f));
            continue;
        }
        // When both repr and tag are absent this is empty and the enum line ends in a blank. Lines
        // are compared untrimmed, so the snapshot has to keep that blank.
        const std::string repr =
            type.value("repr", "") + (type.contains("tag") ? " tag " + type["tag"].get<std::string>() : "");
        lines.insert("enum " + head + " " + repr);
        for (const auto& v : type.value("variants", Json::array())) {
            std::string fields;
            for (const auto& f : v.value("fields", Json::array()))
                fields += (fields.empty() ? "" : ", ") + field_text(f);
            // Testing for the key rather than for empty text keeps a variant with an empty field
            // list, " {}", distinct from one with no field list.
            lines.insert("enum " + head + " value " + v["name"].get<std::string>() +
                         (v.contains("fields") ? " {" + fields + "}" : ""));
        }
    }
}

void add_error_codes(std::set<std::string>& lines) {
    // The walk relies on the kinds being numbered from 0 without gaps and on DataFolderGone being
    // the last; a kind placed after it would not be visited.
    for (int k = 0; k <= static_cast<int>(ErrorKind::DataFolderGone); ++k) {
        const auto kind = static_cast<ErrorKind>(k);
        // A validation error carries its own message key, so only its code is fixed here.
        // "errors.x" merely fills the argument, and the keys themselves come from add_error_keys.
        if (kind == ErrorKind::Validation) {
            lines.insert("error " + to_api_error(AppError::validation("errors.x")).code + " errors.*");
            continue;
        }
        const ApiError api = to_api_error(AppError(kind, "detail"));
        lines.insert("error " + api.code + " " + api.messageKey);
    }
}

// Every "errors.*" text in the native sources: the message keys a validation error can carry.
void add_error_keys(std::set<std::string>& lines) {
    // The quotes must enclose the whole key, with only letters and digits after the dot, so the
    // "errors.*" above does not match. Group 1 is the key without its quotes.
    static const std::regex kKey("\"(errors\\.[A-Za-z0-9]+)\"");
    // Files are scanned as plain text, so a quoted key inside a comment counts too.
    for (const auto& file : fs::recursive_directory_iterator(TDM_SOURCE_DIR)) {
        const auto ext = file.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(file.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The iterator points into text, which therefore has to be a named string that outlives
        // the loop.
        for (std::sregex_iterator it(text.begin(), text.end(), kKey), end; it != end; ++it) {
            if ((*it)[1] != "errors.x") lines.insert("key " + (*it)[1].str());
        }
    }
}

std::set<std::string> wire_now() {
    std::set<std::string> lines;
    add_commands(lines);
    add_types_and_shell_calls(lines);
    add_error_codes(lines);
    add_error_keys(lines);
    return lines;
}

// A snapshot that cannot be opened reads as empty, so the test then reports the entire wire as
// added.
std::set<std::string> wire_snapshot() {
    std::set<std::string> lines;
    std::ifstream in(kSnapshot);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.insert(line);
    }
    return lines;
}

std::string listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += "\n  " + line;
    return text;
}

TEST(WireSnapshot, the_wire_is_the_committed_snapshot) {
    const auto now = wire_now();
    const auto kept = wire_snapshot();
    std::vector<std::string> gone, added;
    // set_difference needs both ranges sorted alike, which the two sets ensure. A rename appears
    // in both results: the old line in gone, the new one in added.
    std::set_difference(kept.begin(), kept.end(), now.begin(), now.end(), std::back_inserter(gone));
    std::set_difference(now.begin(), now.end(), kept.begin(), kept.end(), std::back_inserter(added));
    if (gone.empty() && added.empty()) return;

    // Made absolute so that the cp command printed below works from any directory.
    const fs::path current = fs::absolute("wire_snapshot.current.txt");
    {
        // The inner scope closes the file, so it is fully written before a message points to it.
        // The heading starts with '#', which wire_snapshot() skips once the file is copied into
        // place.
        std::ofstream out(current);
        out << "# The names on the wire. Generated by wire_snapshot_test; change it only on purpose.\n";
        for (const auto& line : now) out << line << "\n";
    }
    // EXPECT rather than ASSERT, so that one run lists both the gone and the added lines.
    EXPECT_TRUE(gone.empty()) << "renamed or removed on the wire (callers rely on these; only a mended fault "
                                 "or the callers' own names may change them, said in the commit):"
                              << listed(gone);
    EXPECT_TRUE(added.empty()) << "added to the wire; when meant, take the new snapshot: cp " << current << " "
                               << kSnapshot << listed(added);
}

}  // namespace
}  // namespace tdm::testing
