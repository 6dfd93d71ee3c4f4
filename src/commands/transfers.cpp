#include "commands/transfers.h"

#include "commands/write.h"
#include "core/text_checks.h"
#include "services/business_day.h"
#include "services/stock/branch_transfer_export.h"
#include "services/stock/branch_transfer_file.h"
#include "services/stock/warehouse_checks.h"
#include "util/log.h"

namespace tdm::commands::transfers {

namespace {

constexpr std::int64_t kListedTransfers = 200;
constexpr std::size_t kBranchNameMaxChars = 80;

Result<::tdm::stock::TransferContext> context_of(WriteScope& w) {
    return ::tdm::stock::TransferContext{w.at, TRY(business_date(w.db, w.now)), w.user_id.value_or(0)};
}

}  // namespace

Result<repo::TransferRow> transfer_stock(AppState& state, const Caller& caller, ::tdm::stock::TransferInput input) {
    return run_write(state, caller, Module::warehouses, [&](WriteScope& w) -> Result<repo::TransferRow> {
        const auto from = TRY(::tdm::stock::active_warehouse(w.db, input.fromWarehouseId));
        const auto to = TRY(::tdm::stock::active_warehouse(w.db, input.toWarehouseId));
        if (!input.toWarehouseId || from == to) return AppError::validation("errors.sameWarehouse");
        const auto ctx = TRY(context_of(w));
        const auto id = TRY(::tdm::stock::move_between_warehouses(w.db, input, from, to, ctx));
        return repo::load_transfer_row(w.db, id);
    });
}

Result<std::vector<repo::TransferRow>> list_transfers(AppState& state) {
    auto conn = state.lock_db();
    return repo::latest_transfer_rows(*conn, kListedTransfers);
}

Result<repo::TransferRow> export_branch_transfer(AppState& state, const Caller& caller, std::string branch,
                                                 ::tdm::stock::TransferInput input, std::string path) {
    const std::string to_branch = TRY(require_text(branch, kBranchNameMaxChars, "errors.branchName"));
    std::optional<::tdm::stock::StagedFile> staged;
    auto row = run_write(state, caller, [&](WriteScope& w) -> Result<repo::TransferRow> {
        const auto from = TRY(::tdm::stock::active_warehouse(w.db, input.fromWarehouseId));
        const auto ctx = TRY(context_of(w));
        const auto sent = TRY(::tdm::stock::send_to_branch(w.db, to_branch, input, from, ctx));
        // Written before the commit, so a file that cannot be written books nothing; kept under a
        // temporary name until the commit, so no branch can import goods that never left.
        staged.emplace(TRY(::tdm::stock::stage_file(path, ::tdm::stock::printed_text(sent.file))));
        return repo::load_transfer_row(w.db, sent.transferId);
    });
    if (!row) return row;  // the staged file, if any, removes itself
    const std::string temp = staged->temp_path().string();
    if (auto published = staged->publish(); !published) {
        log::error("tdm_lib::commands::transfers", "branch transfer " + row->transferNo +
                                                       " committed, its file left at " + temp + ": " +
                                                       published.error().display());
        return published.error();
    }
    return row;
}

Result<::tdm::stock::TransferPreview> preview_branch_transfer(AppState& state, std::string path) {
    const auto file = TRY(::tdm::stock::read_transfer_file(path));
    auto conn = state.lock_db();
    return ::tdm::stock::build_transfer_preview(*conn, file);
}

Result<repo::TransferRow> import_branch_transfer(AppState& state, const Caller& caller, std::string path,
                                                 std::optional<std::int64_t> warehouseId) {
    const auto file = TRY(::tdm::stock::read_transfer_file(path));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::TransferRow> {
        const auto ctx = TRY(context_of(w));
        const auto id = TRY(::tdm::stock::receive_from_branch(w.db, file, warehouseId, ctx));
        return repo::load_transfer_row(w.db, id);
    });
}

Result<std::vector<::tdm::stock::Mismatch>> stock_check(AppState& state) {
    auto conn = state.lock_db();
    return ::tdm::stock::find_stock_mismatches(*conn);
}

Result<std::int64_t> recount_stock(AppState& state, const Caller& caller) {
    return run_write(state, caller, WriteGate::none,
                     [&](WriteScope& w) { return ::tdm::stock::recount_levels(w.db, w.at, caller.user.id); });
}

}  // namespace tdm::commands::transfers
