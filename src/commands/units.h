// Units of measure and the conversions between them: list_units, list_all_units, save_unit,
// list_unit_conversions, save_unit_conversion, delete_unit_conversion, product_units,
// convert_units.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/record.h"
#include "core/result.h"
#include "db/repo/catalog/categories.h"
#include "services/app_state.h"
#include "services/stock/units.h"

namespace tdm::commands::units_commands {

// What the units screen sends.
struct UnitInput {
    // The code and name start empty, so a default-made input carries neither.
    std::string code;
    std::string name;
    // Unless the page says otherwise, a unit is active and not fractional.
    bool isFractional = false;
    bool isActive = true;
};
// Lists the four fields by name; a field added to the struct must be added here too, or the macro
// is not told of it.
TDM_RECORD(UnitInput, code, name, isFractional, isActive)

Result<std::vector<repo::Unit>> list_units(AppState& state);
Result<std::vector<repo::UnitRow>> list_all_units(AppState& state);
// UnitInput has no id, so it travels beside the input and may be absent. The answer has the same
// row type as list_all_units.
Result<std::vector<repo::UnitRow>> save_unit(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                             UnitInput input);
Result<std::vector<repo::ConversionRow>> list_unit_conversions(AppState& state);
Result<std::vector<repo::ConversionRow>> save_unit_conversion(AppState& state, const Caller& caller,
                                                              std::optional<std::int64_t> id,
                                                              repo::ConversionInput input);
// Unlike in save_unit_conversion, the id is required here.
Result<std::vector<repo::ConversionRow>> delete_unit_conversion(AppState& state, const Caller& caller, std::int64_t id,
                                                                std::string reason);
Result<std::vector<stock::UnitChoice>> product_units(AppState& state, std::int64_t productId);
// Takes no quantity, so the answer concerns the pair of units alone. A success can still hold no
// number, which callers must tell apart from an error.
Result<std::optional<std::int64_t>> convert_units(AppState& state, std::int64_t fromUnitId, std::int64_t toUnitId);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::units_commands
