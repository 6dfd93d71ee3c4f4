// The shell's own calls in the catalogue: exactly the granted ones, each with the record the shell
// reads its arguments into, beside the commands' types without clashing with them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands/command_catalog.h"
#include "shell/shell_call_catalog.h"
#include "shell/shell_calls.h"

namespace tdm::shell {
namespace {

TEST(ShellCallCatalog, names_every_granted_call_once_with_its_types_among_the_catalogues) {
    Json catalog = describe_catalog();
    std::multiset<std::string> calls;
    for (const auto& c : catalog["shellCalls"]) calls.insert(c["name"].get<std::string>());
    EXPECT_EQ(calls,
              (std::multiset<std::string>{std::string(kDialogOpen), std::string(kDialogSave), std::string(kRestart),
                                          std::string(kOpenUrl), std::string(kListFolder)}));

    std::multiset<std::string> types;
    for (const auto& t : catalog["types"]) types.insert(t["name"].get<std::string>());
    for (const auto& name : types) EXPECT_EQ(types.count(name), 1u) << name << " is declared twice";
    for (const char* record : {"OpenDialogArgs", "SaveDialogArgs", "OpenUrlArgs", "ListFolderArgs", "FolderListing",
                               "FolderEntry", "FileFilter", "ApiError"}) {
        EXPECT_EQ(types.count(record), 1u) << record;
    }
    EXPECT_EQ(catalog["commands"].size(), commands::describe_commands()["commands"].size());
}

}  // namespace
}  // namespace tdm::shell
