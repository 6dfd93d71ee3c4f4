// Weighing-scale labels at the counter: resolve_scale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/record.h"
#include "core/result.h"
#include "db/search/products_search.h"
#include "services/app_state.h"

namespace tdm::commands::scale_commands {

// The product line a scale label names and the quantity it sells.
struct ScaleHit {
    repo::ProductRow row;
    std::int64_t qtyMilli = 0;  // milli-units of the item's unit
};
TDM_DOCS(ScaleHit, "A weighing-scale label resolved: the product line and the quantity it sells.",
         {"qtyMilli", "Milli-units of the item's unit."})
TDM_RECORD(ScaleHit, row, qtyMilli)

// Null when the code is not a label of the shop's layout (the counter then searches it as an
// ordinary barcode); "errors.scaleItem" when it is one but names no active product by code or
// barcode, or sells no quantity.
Result<std::optional<ScaleHit>> resolve_scale(AppState& state, const Caller& caller, std::string code);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::scale_commands
