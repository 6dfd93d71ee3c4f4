/*
 * Answers the stock screens and carries out two stock changes, a manual adjustment and the opening
 * of a pack. Reads take the connection lock and hand over to the repo or stock services; both
 * changes go through run_write with a booking that says who made them, when and on which business
 * date, and both make the stale::stock() families out of date. Checks of typed text and of the
 * export path come before any lock or write. reorder_list and export_reorder share one row source,
 * so the screen and the CSV file follow the same rules.
 */
#include "commands/stock.h"

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/money.h"
#include "core/text_checks.h"
#include "export/csv.h"
#include "services/backup/shop_file_guard.h"
#include "services/business_day.h"
#include "services/stock/reorder.h"
#include "services/stock/stock_value.h"
#include "services/stock/warehouse_checks.h"

namespace tdm::commands::stock_commands {

namespace {

// Compared with the normalized key, not with the text as typed.
constexpr std::size_t kShortestSerialKey = 3;

// Called inside the write, so the business date is read through the same connection the change
// uses. That lookup can fail, hence the Result; the callers' TRY then ends the write before any
// stock is touched.
Result<stock::Booking> booking_of(WriteScope& w, const Caller& caller) {
    return stock::Booking{caller.user.id, w.at, TRY(business_date(w.db, w.now))};
}

}  // namespace

Result<Page<repo::StockRow>> stock_list(AppState& state, repo::StockFilter filter) {
    TRY(require_search_text(filter.q));
    auto conn = state.lock_db();
    return stock::valued_stock_list(*conn, filter);
}

// warehouseId, limit and offset are all optional integers, so keep their order the same here, in
// the query call and in the table entry; a swap would compile.
Result<Page<repo::LogRow>> stock_log(AppState& state, std::int64_t variantId, std::optional<std::int64_t> warehouseId,
                                     std::optional<std::int64_t> limit, std::optional<std::int64_t> offset) {
    auto conn = state.lock_db();
    return repo::stock_log(*conn, variantId, warehouseId, limit, offset);
}

Result<stock::AdjustResult> adjust_stock(AppState& state, const Caller& caller, stock::AdjustInput input) {
    // The text returned by the check is what gets passed on, not input.reason. A refused reason
    // never starts a write.
    const std::string reason = TRY(require_reason(input.reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<stock::AdjustResult> {
        return stock::adjust_stock(w.db, input, reason, TRY(booking_of(w, caller)));
    });
}

Result<stock::OpenPackResult> open_pack(AppState& state, const Caller& caller, stock::OpenPackInput input) {
    // Unlike adjust_stock, this write is tied to the loose_units module.
    return run_write(state, caller, Module::loose_units, [&](WriteScope& w) -> Result<stock::OpenPackResult> {
        return stock::open_pack(w.db, input, TRY(booking_of(w, caller)));
    });
}

Result<std::vector<repo::BatchRow>> list_batches(AppState& state, const Caller& caller, repo::BatchFilter filter) {
    auto conn = state.lock_db();
    const std::string today = TRY(business_date(*conn, caller.now));
    return repo::list_batch_rows(*conn, filter, today);
}

Result<std::vector<repo::SerialRow>> serial_lookup(AppState& state, std::string q) {
    TRY(require_search_text(q));
    const std::string key = money::normalize_code(q);
    // A short key is answered with an empty list, not an error, and without taking the lock. If
    // normalizing leaves two characters, nothing is searched; with three the lookup runs.
    if (key.size() < kShortestSerialKey) return std::vector<repo::SerialRow>{};
    auto conn = state.lock_db();
    return repo::find_serial_rows(*conn, key);
}

Result<VariantLots> variant_lots(AppState& state, const Caller& caller, std::int64_t variantId,
                                 std::optional<std::int64_t> warehouseId) {
    auto conn = state.lock_db();
    // Turns the optional warehouse into one definite id. Batches and serials are then read for
    // that same id under one lock, so the two lists describe the same place at the same moment.
    const std::int64_t warehouse = TRY(stock::existing_warehouse(*conn, warehouseId));
    const std::string today = TRY(business_date(*conn, caller.now));
    VariantLots lots;
    // The filter is filled by position; its middle field is deliberately left unset.
    lots.batches = TRY(repo::list_batch_rows(*conn, {variantId, std::nullopt, warehouse}, today));
    lots.serials = TRY(repo::serials_in_stock(*conn, variantId, warehouse));
    return lots;
}

Result<std::vector<repo::ReorderRow>> reorder_list(AppState& state, std::optional<std::int64_t> supplierId) {
    auto conn = state.lock_db();
    return stock::reorder_rows(*conn, supplierId);
}

Result<std::int64_t> export_reorder(AppState& state, std::optional<std::int64_t> supplierId, std::string path) {
    // Comes before any reading, so a path that points at one of the shop's own files is refused
    // before anything could be written over it.
    TRY(backup::refuse_shop_file(state.data_dir(), path));
    std::vector<repo::ReorderRow> rows;
    {
        // The inner block gives the connection back before the file is written, so a slow disk
        // does not hold up other commands. That is why rows is declared outside it.
        auto conn = state.lock_db();
        rows = TRY(stock::reorder_rows(*conn, supplierId));
    }
    // Header and records come from two separate functions, so a column added to one must be added
    // at the same position in the other.
    return exports::write_csv_file(path, stock::reorder_csv_header(), stock::reorder_csv_records(rows));
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // export_reorder counts as a read because it changes no shop data, only a file outside it.
    // Both reorder entries ask for the same permission as the two writes.
    return {
        bind_command<&stock_list>("stock_list", kSession, {"filter"}).reads(),
        bind_command<&adjust_stock>("adjust_stock", needs(access::Permission::canAddInventory), {"input"})
            .writing(stale::stock()),
        bind_command<&open_pack>("open_pack", needs(access::Permission::canAddInventory), {"input"})
            .writing(stale::stock()),
        bind_command<&stock_log>("stock_log", kSession, {"variantId", "warehouseId", "limit", "offset"}).reads(),
        bind_command<&list_batches>("list_batches", kSession, {"filter"}).reads(),
        bind_command<&serial_lookup>("serial_lookup", kSession, {"q"}).reads(),
        bind_command<&variant_lots>("variant_lots", kSession, {"variantId", "warehouseId"}).reads(),
        bind_command<&reorder_list>("reorder_list", needs(access::Permission::canAddInventory), {"supplierId"}).reads(),
        bind_command<&export_reorder>("export_reorder", needs(access::Permission::canAddInventory),
                                      {"supplierId", "path"})
            .reads(),
    };
}

}  // namespace tdm::commands::stock_commands
