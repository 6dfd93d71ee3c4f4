// Stock transfers and the stock check: transfer_stock and list_transfers (between this shop's
// warehouses), export_branch_transfer, preview_branch_transfer and import_branch_transfer (to and
// from another branch through a checksummed file), stock_check and recount_stock (levels against
// the movement log). The three transfer writers check no closed business day; the recount passes
// no write gate, so an admin can repair the levels while the clock awaits confirmation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "db/repo/stock/transfers.h"
#include "services/app_state.h"
#include "services/stock/branch_transfer_import.h"
#include "services/stock/stock_check.h"
#include "services/stock/transfers.h"

namespace tdm::commands::transfers_commands {

// Moves the lines from one active warehouse (none: the main one) to another; needs the
// "warehouses" module. "errors.sameWarehouse" when no destination is given or it is the source.
Result<repo::TransferRow> transfer_stock(AppState& state, const Caller& caller, stock::TransferInput input);
// The newest 200 transfers of every kind.
Result<std::vector<repo::TransferRow>> list_transfers(AppState& state);

// Sends the lines to `branch` (1 to 80 characters, "errors.branchName") and writes the branch file
// to `path`; the file appears there only once the transfer is committed ("errors.exportFailed"
// when it cannot be written, and then nothing is booked).
Result<repo::TransferRow> export_branch_transfer(AppState& state, const Caller& caller, std::string branch,
                                                 stock::TransferInput input, std::string path);
// Reads and checks the file, matches its lines to this shop's products and tells whether it was
// received before. Writes nothing.
Result<stock::TransferPreview> preview_branch_transfer(AppState& state, std::string path);
// Books the file once into the warehouse (none: the main one).
Result<repo::TransferRow> import_branch_transfer(AppState& state, const Caller& caller, std::string path,
                                                 std::optional<std::int64_t> warehouseId);

// Admin only, both.
// One page of the mismatched levels (limit 1 to 500, 100 when not given) and how many there are.
Result<Page<stock::Mismatch>> stock_check(AppState& state, std::optional<std::int64_t> limit,
                                          std::optional<std::int64_t> offset);
Result<std::int64_t> recount_stock(AppState& state, const Caller& caller);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::transfers_commands
