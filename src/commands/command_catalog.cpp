/*
 * Turns the command table into the JSON that the bindings generator reads. describe_commands walks
 * the table once; each entry registers the types of its arguments and result while its own record
 * is written, and the registry is turned into JSON only after the walk, when it holds them.
 */
#include "commands/command_catalog.h"

#include "commands/command_table.h"
#include "core/text_limits.h"

namespace tdm::commands {

namespace {

void describe_api_error(::tdm::command_catalog::TypeRegistry& registry) {
    if (!registry.reserve("ApiError")) return;
    ::tdm::command_catalog::TypeDescription d;
    d.name = "ApiError";
    d.kind = "record";
    // These two fields must match the record that failed() writes.
    d.fields = {{"code", "String", false, {}}, {"messageKey", "String", false, {}}};
    registry.finish(std::move(d));
}

// Every field-length limit under its wire name, so the page's text boxes stop where the checks do.
Json describe_text_limits() {
    Json limits = Json::object();
    for (const auto& entry : text_limits::kEntries) limits[std::string(entry.name)] = entry.maxChars;
    return limits;
}

}  // namespace

Json describe_commands() {
    ::tdm::command_catalog::TypeRegistry registry;
    // Registered by hand, because entries describe only their arguments and results, not the error
    // record.
    describe_api_error(registry);
    Json commands = Json::array();
    for (const auto& entry : command_table()) {
        entry.describe(registry);
        Json args = Json::array();
        for (const auto& a : entry.args) {
            args.push_back(Json{{"key", a.key}, {"type", a.type}});
        }
        Json command{{"name", entry.name},
                     {"docs", entry.docs},
                     {"args", args},
                     {"result", entry.result_type},
                     {"writes", entry.writes}};
        // A reader has no "stale" key at all; a writer has one even when its list is empty.
        if (entry.writes) command["stale"] = entry.stale;
        commands.push_back(std::move(command));
    }
    return Json{{"commands", commands}, {"types", registry.to_json()}, {"textLimits", describe_text_limits()}};
}

}  // namespace tdm::commands
