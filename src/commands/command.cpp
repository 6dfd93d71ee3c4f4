#include "commands/command.h"

#include <set>

#include "util/log.h"
#include "services/app_state.h"

namespace tdm::commands {

Reply refused(std::string text) { return Reply{Outcome::refused, Json(std::move(text))}; }

Reply failed(const AppError& error) {
    ApiError api = to_api_error(error);
    return Reply{Outcome::error, Json{{"code", api.code}, {"messageKey", api.messageKey}}};
}

std::string missing_key_text(std::string_view name, std::string_view key) {
    std::string n(name), k(key);
    return "invalid args `" + k + "` for command `" + n + "`: command " + n + " missing required key " + k;
}

std::string bad_value_text(std::string_view name, std::string_view key, std::string_view fault) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(name) + "`: " + std::string(fault);
}

std::string no_state_text(std::string_view name) {
    return "state not managed for field `state` on command `" + std::string(name) +
           "`. You must call `.manage()` before using this command";
}

namespace {

// Checks a value against a declared type expression: i64, i32, bool, String, T?, T[], or a
// record/enumeration name (any non-null value until its reader exists).
std::string check_value(const Json& value, std::string_view type) {
    if (type.size() > 1 && type.back() == '?') {
        if (value.is_null()) return {};
        return check_value(value, type.substr(0, type.size() - 1));
    }
    if (type.size() > 2 && type.substr(type.size() - 2) == "[]") {
        if (!value.is_array()) return wire::invalid_type(value, "a sequence");
        for (const auto& element : value) {
            auto fault = check_value(element, type.substr(0, type.size() - 2));
            if (!fault.empty()) return fault;
        }
        return {};
    }
    if (type == "i64") {
        std::int64_t v;
        return wire::read(value, v);
    }
    if (type == "i32") {
        std::int32_t v;
        return wire::read(value, v);
    }
    if (type == "bool") {
        bool v;
        return wire::read(value, v);
    }
    if (type == "String") {
        std::string v;
        return wire::read(value, v);
    }
    // Enumerations travel as strings, records as objects.
    static const std::set<std::string_view> kEnums = {"AuthKind", "Module", "MoneyKind", "Outcome", "ReportId",
                                                      "ExportFormat"};
    std::string expected = (kEnums.count(type) ? "enum " : "struct ") + std::string(type);
    if (kEnums.count(type) ? !value.is_string() : !value.is_object()) {
        return wire::invalid_type(value, expected.c_str());
    }
    return {};
}

}  // namespace

CommandEntry unbuilt(std::string name, Guard guard, std::vector<ArgSpec> args) {
    CommandEntry entry;
    entry.name = name;
    entry.args = args;
    entry.result_type = "unknown";
    entry.guard = guard;
    entry.built = false;
    entry.describe = [](catalog::TypeRegistry&) {};
    entry.run = [name, args, guard](AppState* state, const Json& call_args) -> Reply {
        if (!state) return refused(no_state_text(name));
        for (const auto& arg : args) {
            const Json* value = nullptr;
            if (call_args.is_object()) {
                auto it = call_args.find(arg.key);
                if (it != call_args.end()) value = &*it;
            }
            bool optional = !arg.type.empty() && arg.type.back() == '?';
            if (!value) {
                if (optional) continue;
                return refused(missing_key_text(name, arg.key));
            }
            auto fault = check_value(*value, arg.type);
            if (!fault.empty()) return refused(bad_value_text(name, arg.key, fault));
        }
        // Its guard runs as the built command's will, so access answers are right before the body lands.
        if (auto passed = run_guard(*state, state->now(), guard); !passed) return failed(passed.error());
        log::error("tdm_lib::commands", "command " + name + " is not built yet");
        return Reply{Outcome::error, Json{{"code", "internal"}, {"messageKey", "errors.internal"}}};
    };
    return entry;
}

}  // namespace tdm::commands
