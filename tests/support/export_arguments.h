// The commands that write a file where the user points it, with their arguments as their screens
// send them, for the tests that aim them at files they must refuse.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "util/json.h"

namespace tdm::testing {

// Pairs a command's name with a function that builds its arguments around a path the caller
// chooses, so one table can be aimed at many different files.
struct ExportCommand {
    const char* name;
    std::function<Json(const std::string& path)> args;
};

// The table is built on the first call and lives until the program ends, so the reference stays
// valid for the caller. Every entry puts the given path under the key "path", and the rest of its
// arguments are the same on each call.
inline const std::vector<ExportCommand>& export_commands() {
    static const std::vector<ExportCommand> commands{
        {"export_products",
         [](const std::string& p) {
             return Json{{"path", p}};
         }},
        {"export_customers",
         [](const std::string& p) {
             return Json{{"path", p}};
         }},
        {"export_reorder",
         [](const std::string& p) {
             // The null is sent rather than left out: the key is present though no supplier is
             // chosen.
             return Json{{"supplierId", nullptr}, {"path", p}};
         }},
        {"export_due",
         [](const std::string& p) {
             return Json{{"filter", {{"kind", "dormant"}, {"area", ""}, {"q", ""}, {"includeDismissed", false}}},
                         {"headers", Json::array({"a", "b", "c", "d", "e", "f", "g", "h"})},
                         {"path", p}};
         }},
        {"export_report",
         [](const std::string& p) {
             return Json{{"id", "daily"},
                         {"filter", {{"dateFrom", "2026-10-01"}, {"dateTo", "2026-10-09"}}},
                         {"format", "xlsx"},
                         {"labels",
                          {{"title", "Daily"}, {"subtitle", ""}, {"headers", Json::array()}, {"total", "Total"}}},
                         {"path", p}};
         }},
        {"export_branch_transfer",
         [](const std::string& p) {
             // The transfer carries a branch but an empty list of lines.
             return Json{{"branch", "Branch 2"}, {"input", {{"lines", Json::array()}, {"notes", ""}}}, {"path", p}};
         }},
    };
    return commands;
}

}  // namespace tdm::testing
