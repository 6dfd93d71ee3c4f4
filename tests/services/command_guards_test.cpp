// Every command runs its access guard before anything else: the guard table covers the command
// table exactly, and a walk over the whole table with well-formed arguments finds each guarded
// command refusing a caller without a session, and the narrower ones refusing a plain cashier.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "catalog/type_registry.h"
#include "commands/command_table.h"
#include "services/command_guards.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using auth::GuardKind;

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Well-formed arguments for a command, made from its declared argument types and the catalogue's
// descriptions of the records and enumerations they name.
class ArgumentMaker {
public:
    ArgumentMaker(const commands::CommandEntry& entry, std::string text) : text_(std::move(text)) {
        catalog::TypeRegistry registry;
        entry.describe(registry);
        for (const auto& type : registry.to_json()) types_[type["name"].get<std::string>()] = type;
    }

    Json arguments(const commands::CommandEntry& entry) const {
        Json args = Json::object();
        for (const auto& arg : entry.args) args[arg.key] = sample(arg.type, 0);
        return args;
    }

    // An unbuilt entry only names its records and enumerations: a record is an object, an
    // enumeration a string. The object is tried first; this answers the string form of an
    // argument whose object form was refused, or nothing when there is none to try.
    std::optional<Json> retry(const commands::CommandEntry& entry, const Json& args, const std::string& refusal) const {
        for (const auto& arg : entry.args) {
            bool named = refusal.find("invalid args `" + arg.key + "`") != std::string::npos;
            if (named && !types_.count(arg.type) && args[arg.key].is_object()) {
                Json changed = args;
                changed[arg.key] = text_;
                return changed;
            }
        }
        return std::nullopt;
    }

private:
    Json sample(const std::string& type, int depth) const {
        if (ends_with(type, "?")) return nullptr;
        if (ends_with(type, "[]")) return Json::array();
        if (type == "i64" || type == "i32") return 1;
        if (type == "bool") return false;
        if (type == "String") return text_;
        auto found = types_.find(type);
        // Types an unbuilt entry names only take any non-null value; so do free-form values.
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

class CommandGuards : public ShopFixture {
protected:
    // Any text argument is a path inside the test's own folder, so that a command that forgot its
    // guard writes nothing anywhere else.
    std::string text_arg() const { return (dir.path() / "walk").string(); }

    // Runs every command of the given guard kinds; answers "name: body" for each whose error code
    // is not `expected_code`.
    std::vector<std::string> walk(const std::set<GuardKind>& kinds, const std::string& expected_code) {
        std::vector<std::string> wrong;
        for (const auto& entry : commands::command_table()) {
            const auto* guard = auth::find_command_guard(entry.name);
            if (!guard || !kinds.count(guard->kind)) continue;
            ArgumentMaker maker(entry, text_arg());
            Json args = maker.arguments(entry);
            auto reply = run(entry.name, args);
            while (reply.outcome == commands::Outcome::refused) {
                auto changed = maker.retry(entry, args, reply.body.get<std::string>());
                if (!changed) break;
                args = *changed;
                reply = run(entry.name, args);
            }
            bool as_expected = reply.outcome == commands::Outcome::error && reply.body["code"] == expected_code;
            if (!as_expected) wrong.push_back(entry.name + ": " + reply.body.dump());
        }
        return wrong;
    }
};

TEST_F(CommandGuards, every_command_has_exactly_one_guard) {
    std::set<std::string> commands;
    for (const auto& entry : commands::command_table()) {
        commands.insert(entry.name);
        EXPECT_NE(auth::find_command_guard(entry.name), nullptr) << entry.name << " has no guard";
    }
    std::set<std::string_view> guarded;
    for (const auto& guard : auth::command_guards()) {
        EXPECT_TRUE(guarded.insert(guard.command).second) << guard.command << " is listed twice";
        EXPECT_TRUE(commands.count(std::string(guard.command))) << guard.command << " is not a command";
    }
}

TEST_F(CommandGuards, every_guarded_command_refuses_a_caller_without_a_session) {
    auto wrong = walk({GuardKind::session, GuardKind::admin, GuardKind::manager, GuardKind::permission},
                      "not_authenticated");
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST_F(CommandGuards, narrower_guards_refuse_a_cashier_without_flags) {
    auto id = sign_in_as(Role::cashier);
    exec("UPDATE user_permissions SET can_add_inventory = 0, can_edit_invoice = 0, can_delete_invoice = 0, "
         "can_delete_supplier = 0, can_see_analytics = 0, can_see_expenses = 0, can_see_reports = 0, "
         "can_edit_expense = 0, can_delete_expense = 0, can_download_products = 0, can_download_sales = 0, "
         "can_download_purchases = 0, show_dashboard_graphs = 0, show_dashboard_stats = 0 WHERE user_id = " +
         std::to_string(id));
    auto wrong = walk({GuardKind::admin, GuardKind::manager, GuardKind::permission}, "forbidden");
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST_F(CommandGuards, admin_commands_refuse_a_manager) {
    sign_in_as(Role::manager);
    auto wrong = walk({GuardKind::admin}, "forbidden");
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

}  // namespace
}  // namespace tdm::testing
