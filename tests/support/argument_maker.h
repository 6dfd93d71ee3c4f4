// Well-formed arguments for any command of the table, for the walks over the whole table.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "commands/command.h"
#include "core/type_registry.h"
#include "util/json.h"

namespace tdm::testing {

inline bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Well-formed arguments for a command, made from its declared argument types and the catalogue's
// descriptions of the records and enumerations they name.
class ArgumentMaker {
public:
    ArgumentMaker(const commands::CommandEntry& entry, std::string text) : text_(std::move(text)) {
        command_catalog::TypeRegistry registry;
        entry.describe(registry);
        for (const auto& type : registry.to_json()) types_[type["name"].get<std::string>()] = type;
    }

    Json arguments(const commands::CommandEntry& entry) const {
        Json args = Json::object();
        for (const auto& arg : entry.args) args[arg.key] = sample(arg.type, 0);
        return args;
    }

private:
    Json sample(const std::string& type, int depth) const {
        if (ends_with(type, "?")) return nullptr;
        if (ends_with(type, "[]")) return Json::array();
        if (type == "i64" || type == "i32") return 1;
        if (type == "bool") return false;
        if (type == "String") return text_;
        auto found = types_.find(type);
        // A free-form value takes any non-null value.
        if (found == types_.end() || depth > 8) return Json::object();
        const Json& t = found->second;
        if (t["kind"] == "record") return fields(t["fields"], depth);
        const Json& variant = t["variants"].at(0);
        const std::string name = variant["name"].get<std::string>();
        if (t["repr"] == "internal") {
            Json out = variant.contains("fields") ? fields(variant["fields"], depth) : Json::object();
            out[t["tag"].get<std::string>()] = name;
            return out;
        }
        if (variant.contains("fields")) return Json{{name, fields(variant["fields"], depth)}};
        return name;
    }

    Json fields(const Json& list, int depth) const {
        Json out = Json::object();
        for (const auto& f : list) out[f["key"].get<std::string>()] = sample(f["type"].get<std::string>(), depth + 1);
        return out;
    }

    std::string text_;
    std::map<std::string, Json> types_;
};

}  // namespace tdm::testing
