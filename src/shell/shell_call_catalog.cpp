/*
 * Describes the shell's calls as JSON and merges them into the commands' catalogue. Each call's
 * records are put in a type registry while its entry is built; the registry's types are then
 * appended to the commands' own and the whole list is sorted by name.
 */
#include "shell/shell_call_catalog.h"

#include <algorithm>
#include <string>

#include "commands/command_catalog.h"
#include "shell/shell_call_records.h"
#include "shell/shell_calls.h"

namespace tdm::shell {

namespace {

template <typename Args>
std::string args_type(command_catalog::TypeRegistry& registry) {
    // Registers the record as well as naming it, so a type named in a call's "args" is also found
    // among the types.
    wire::describe<Args>(registry);
    return wire::type_name<Args>();
}

Json call(std::string_view name, const char* docs, Json args, std::string answer) {
    return Json{{"name", std::string(name)},
                {"docs", command_catalog::stored_doc(docs)},
                {"args", std::move(args)},
                {"answer", std::move(answer)}};
}

}  // namespace

Json describe_shell_calls(command_catalog::TypeRegistry& registry) {
    // Answers are given as plain type names, which register nothing, so the one answer that is a
    // record is described here by hand.
    wire::describe<FolderListing>(registry);
    return Json::array({
        call(kDialogOpen, "A path, a list of paths when `multiple`, or null when cancelled.",
             args_type<OpenDialogArgs>(registry), "String | String[] | null"),
        call(kDialogSave, "The chosen path, or null when cancelled.", args_type<SaveDialogArgs>(registry), "String?"),
        call(kRestart, "Ends the program and starts it again.", nullptr, "null"),
        call(kOpenUrl, "Opens an address of the maker's site in the system's web browser.",
             args_type<OpenUrlArgs>(registry), "null"),
        call(kListFolder, "Browser mode alone, for the page's own file dialog; the window refuses it.",
             args_type<ListFolderArgs>(registry), wire::type_name<FolderListing>()),
    });
}

Json describe_catalog() {
    Json catalog = commands::describe_commands();
    command_catalog::TypeRegistry registry;
    // Has to run before the registry is read below, since this call is what fills it.
    catalog["shellCalls"] = describe_shell_calls(registry);
    Json& types = catalog["types"];
    for (auto& type : registry.to_json()) types.push_back(std::move(type));
    // The shell's types were appended after the commands'; sorting puts both in one order by name,
    // whatever order they were registered in.
    std::stable_sort(types.begin(), types.end(), [](const Json& a, const Json& b) {
        return a["name"].get<std::string>() < b["name"].get<std::string>();
    });
    return catalog;
}

}  // namespace tdm::shell
