// The stock screens' commands: the stock list and a variant's movement log, adjustments and
// opening packs, batches in stock, a variant's lots and the serial lookup, and the reorder list
// with its CSV export. The lists read only, with no transaction; adjust_stock and open_pack
// write through run_write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/page.h"
#include "core/record.h"
#include "core/result.h"
#include "db/repo/stock/stock.h"
#include "db/repo/stock/stock_lots.h"
#include "db/repo/stock/stock_reorder.h"
#include "services/app_state.h"
#include "services/stock/adjustments.h"
#include "services/stock/packs.h"

namespace tdm::commands::stock_commands {

// A variant's batches and serials in stock in one warehouse, to pick from.
struct VariantLots {
    std::vector<repo::BatchRow> batches;
    std::vector<std::string> serials;  // oldest first, at most 500
};
TDM_DOCS(VariantLots, "", {"serials", "Serials in stock in the warehouse."})
TDM_RECORD(VariantLots, batches, serials)

Result<Page<repo::StockRow>> stock_list(AppState& state, repo::StockFilter filter);
Result<Page<repo::LogRow>> stock_log(AppState& state, std::int64_t variantId, std::optional<std::int64_t> warehouseId,
                                     std::optional<std::int64_t> limit, std::optional<std::int64_t> offset);
// The reason (3 to 200 characters) is checked before the transaction opens.
Result<stock::AdjustResult> adjust_stock(AppState& state, const Caller& caller, stock::AdjustInput input);
// Needs the "loose_units" module, checked before any of the input.
Result<stock::OpenPackResult> open_pack(AppState& state, const Caller& caller, stock::OpenPackInput input);
Result<std::vector<repo::BatchRow>> list_batches(AppState& state, const Caller& caller, repo::BatchFilter filter);
// A key (letters and digits of `q`) shorter than 3 characters finds nothing without a query.
Result<std::vector<repo::SerialRow>> serial_lookup(AppState& state, std::string q);
// No warehouse: the main one; a given one must exist, active or not ("errors.warehouse").
Result<VariantLots> variant_lots(AppState& state, const Caller& caller, std::int64_t variantId,
                                 std::optional<std::int64_t> warehouseId);
Result<std::vector<repo::ReorderRow>> reorder_list(AppState& state, std::optional<std::int64_t> supplierId);
// Writes the reorder list to `path` as CSV after letting go of the database; answers the number of
// rows written. "errors.exportFailed" when the file cannot be written.
Result<std::int64_t> export_reorder(AppState& state, std::optional<std::int64_t> supplierId, std::string path);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::stock_commands
