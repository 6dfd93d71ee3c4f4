/*
 * Moves stock between warehouses or, through a file, between branches, and compares or recounts
 * stock levels. The writers run inside run_write: those that transfer build a context from the
 * write scope, let the stock services book the movement and answer the row read back through the
 * same connection. Export also places its file inside that write, as the last step before the
 * commit, and takes it away again if the commit fails. Preview and import each read the chosen
 * file before they touch the database.
 */
#include "commands/transfers.h"

#include <filesystem>

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "export/staged_file.h"
#include "services/backup/shop_file_guard.h"
#include "services/business_day.h"
#include "services/stock/branch_transfer_export.h"
#include "services/stock/branch_transfer_file.h"
#include "services/stock/warehouse_checks.h"
#include "util/log.h"

namespace tdm::commands::transfers_commands {

namespace {

// The list has no paging, so this cap bounds the answer.
constexpr std::int64_t kListedTransfers = 200;

// Derives the business day from the write's own moment, so the time stamp and the day of one
// transfer belong together. A scope with no user is booked under id 0.
Result<stock::TransferContext> context_of(WriteScope& w) {
    return stock::TransferContext{w.at, TRY(business_date(w.db, w.now)), w.user_id.value_or(0)};
}

// A path with a NUL in it would be cut short by the system and name another file.
Result<stock::TransferFile> read_chosen_file(const std::string& path) {
    // Must come before the other two steps, since both hand the path on.
    if (contains_nul(path)) return AppError::validation("errors.transferFile");
    TRY(backup::refuse_live_shop_file(path));
    return stock::read_transfer_file(path);
}

}  // namespace

// Both ends are settled before anything moves, so a missing or identical destination is refused
// with no stock touched.
Result<repo::TransferRow> transfer_stock(AppState& state, const Caller& caller, stock::TransferInput input) {
    return run_write(state, caller, Module::warehouses, [&](WriteScope& w) -> Result<repo::TransferRow> {
        const auto ends = TRY(stock::internal_transfer_ends(w.db, input));
        const auto ctx = TRY(context_of(w));
        const auto id = TRY(stock::move_between_warehouses(w.db, input, ends.from, ends.to, ctx));
        return repo::load_transfer_row(w.db, id);
    });
}

// Checks no module, unlike transfer_stock, so earlier transfers stay readable when "warehouses" is
// switched off.
Result<std::vector<repo::TransferRow>> list_transfers(AppState& state) {
    auto conn = state.lock_db();
    return repo::latest_transfer_rows(*conn, kListedTransfers);
}

Result<repo::TransferRow> export_branch_transfer(AppState& state, const Caller& caller, std::string branch,
                                                 stock::TransferInput input, std::string path) {
    // The branch name and the path are checked before the transaction opens, and the checked name,
    // not the raw one, goes into the booking.
    const std::string to_branch = TRY(require_text(branch, text_limits::kBranchName, "errors.branchName"));
    TRY(backup::refuse_shop_file(state.data_dir(), path));
    // The file is complete and in place before the commit: a crash can leave at worst a file
    // with no transfer (nothing booked, no success shown), never goods gone without their file.
    bool placed = false;
    // Names no module here, so sending to a branch does not depend on "warehouses".
    auto row = run_write(state, caller, [&](WriteScope& w) -> Result<repo::TransferRow> {
        const auto from = TRY(stock::active_warehouse(w.db, input.fromWarehouseId));
        const auto ctx = TRY(context_of(w));
        const auto sent = TRY(stock::send_to_branch(w.db, to_branch, input, from, ctx));
        // Read before the file is written: if this failed after the placing, a finished file would
        // be left for a transfer that was never booked.
        auto written = TRY(repo::load_transfer_row(w.db, sent.transferId));
        auto staged = TRY(exports::StagedFile::write(path, stock::printed_text(sent.file)));
        TRY(staged.put_in_place());
        // Set only once the file is in place. An earlier failure leaves it false, and the cleanup
        // below then does not delete a file that already stood at this path.
        placed = true;
        return written;
    });
    if (!row && placed) {
        // The commit failed after the file was placed: the goods never left, so neither may it.
        std::error_code ec;
        // The error_code form does not throw, so a failed removal is logged and the caller still
        // gets the commit's own error. A file that is already gone sets no error.
        std::filesystem::remove(path, ec);
        if (ec) log::error("tdm_lib::commands::transfers", "branch file of a failed export not removed: " + path);
    }
    return row;
}

// The file is read before the lock is taken, so a slow disk does not hold up the database.
Result<stock::TransferPreview> preview_branch_transfer(AppState& state, std::string path) {
    const auto file = TRY(read_chosen_file(path));
    auto conn = state.lock_db();
    return stock::build_transfer_preview(*conn, file);
}

// Reads and checks the file anew; nothing is carried over from a preview, and the file may have
// changed since.
Result<repo::TransferRow> import_branch_transfer(AppState& state, const Caller& caller, std::string path,
                                                 std::optional<std::int64_t> warehouseId) {
    const auto file = TRY(read_chosen_file(path));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::TransferRow> {
        const auto ctx = TRY(context_of(w));
        const auto id = TRY(stock::receive_from_branch(w.db, file, warehouseId, ctx));
        return repo::load_transfer_row(w.db, id);
    });
}

Result<Page<stock::Mismatch>> stock_check(AppState& state, std::optional<std::int64_t> limit,
                                          std::optional<std::int64_t> offset) {
    auto conn = state.lock_db();
    return stock::stock_mismatch_page(*conn, clamp_paging(limit, offset));
}

// The gate is switched off explicitly; the other writers here leave it on.
Result<std::int64_t> recount_stock(AppState& state, const Caller& caller) {
    return run_write(state, caller, WriteGate::none,
                     [&](WriteScope& w) { return stock::recount_levels(w.db, w.at, caller.user.id); });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // An import refreshes "productLookups" on top of what the other transfers refresh.
    return {
        bind_command<&stock_check>("stock_check", kAdmin, {"limit", "offset"}).reads(),
        bind_command<&recount_stock>("recount_stock", kAdmin).writing(stale::stock()),
        bind_command<&transfer_stock>("transfer_stock", needs(access::Permission::canAddInventory), {"input"})
            .writing(stale::transfer()),
        bind_command<&export_branch_transfer>("export_branch_transfer", needs(access::Permission::canAddInventory),
                                              {"branch", "input", "path"})
            .writing(stale::transfer()),
        bind_command<&preview_branch_transfer>("preview_branch_transfer", needs(access::Permission::canAddInventory),
                                               {"path"})
            .reads(),
        bind_command<&import_branch_transfer>("import_branch_transfer", needs(access::Permission::canAddInventory),
                                              {"path", "warehouseId"})
            .writing(stale::join({stale::transfer(), {"productLookups"}})),
        bind_command<&list_transfers>("list_transfers", needs(access::Permission::canAddInventory)).reads(),
    };
}

}  // namespace tdm::commands::transfers_commands
