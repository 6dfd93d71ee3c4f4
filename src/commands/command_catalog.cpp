#include "commands/command_catalog.h"

#include "commands/command_table.h"
#include "core/text_limits.h"

namespace tdm::commands {

namespace {

void describe_api_error(catalog::TypeRegistry& registry) {
    if (!registry.reserve("ApiError")) return;
    catalog::TypeDescription d;
    d.name = "ApiError";
    d.kind = "record";
    d.fields = {{"code", "String", false, {}}, {"messageKey", "String", false, {}}};
    registry.finish(std::move(d));
}

// An unbuilt command's record and enumeration arguments have no description yet: they travel as
// "unknown" (keeping their nullable and list marks) so the catalogue stays closed.
std::string unbuilt_arg_type(const std::string& type) {
    std::string base = type;
    std::string marks;
    while (!base.empty() && (base.back() == '?' || (base.size() > 2 && base.substr(base.size() - 2) == "[]"))) {
        if (base.back() == '?') {
            marks.insert(0, "?");
            base.pop_back();
        } else {
            marks.insert(0, "[]");
            base.resize(base.size() - 2);
        }
    }
    bool primitive = base == "i64" || base == "i32" || base == "bool" || base == "String";
    return (primitive ? base : std::string("unknown")) + marks;
}

// Every field-length limit under its wire name, so the page's text boxes stop where the checks do.
Json describe_text_limits() {
    Json limits = Json::object();
    for (const auto& entry : text_limits::kEntries) limits[std::string(entry.name)] = entry.maxChars;
    return limits;
}

}  // namespace

Json describe_commands() {
    catalog::TypeRegistry registry;
    describe_api_error(registry);
    Json commands = Json::array();
    for (const auto& entry : command_table()) {
        entry.describe(registry);
        Json args = Json::array();
        for (const auto& a : entry.args) {
            args.push_back(Json{{"key", a.key}, {"type", entry.built ? a.type : unbuilt_arg_type(a.type)}});
        }
        commands.push_back(
            Json{{"name", entry.name}, {"docs", entry.docs}, {"args", args}, {"result", entry.result_type}});
    }
    return Json{{"commands", commands}, {"types", registry.to_json()}, {"textLimits", describe_text_limits()}};
}

}  // namespace tdm::commands
