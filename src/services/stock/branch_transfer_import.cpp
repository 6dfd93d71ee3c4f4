/*
 * Matches each line of a branch's transfer file to a local variant, then books the whole file in
 * as one incoming transfer. The booking step runs the preview again inside its write transaction,
 * so refusals are judged on the same data that is then changed. The transfer row comes first
 * because its id is the source of each movement and item that follows. For each line the average
 * cost is updated, then stock moves, then the transfer item is stored; one audit entry closes the
 * run. Any failure returns at once and leaves the rollback to the caller's transaction.
 */
#include "services/stock/branch_transfer_import.h"

#include "core/instant.h"
#include "core/money.h"
#include "core/text_limits.h"
#include "db/contracts.h"
#include "db/repo/stock/stock_serials.h"
#include "db/repo/stock/transfers.h"
#include "services/audit.h"
#include "services/modules.h"
#include "services/stock/serial_status.h"
#include "services/stock/stock.h"
#include "services/stock/stock_plan.h"
#include "services/stock/warehouse_checks.h"
#include "util/json.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::stock {

namespace {

// Module switches, read once per file so that every line is handled under the same settings.
struct Switches {
    bool batches = false;
    bool serials = false;
};

// Where a line's goods go in, and under which transfer.
struct Arrival {
    std::int64_t transferId = 0;
    std::int64_t warehouseId = 0;
    // Held by reference: both belong to the caller of receive_from_branch, so an Arrival must not
    // outlive that call.
    const std::string& fromShop;
    const TransferContext& ctx;
};

// Fills in everything the movements of this file share. The serial stays unset, so receive_line
// adds it for serialised goods, and the sending shop's name becomes the log row's reason.
StockMovement incoming(const Arrival& a, std::int64_t variant_id, std::optional<std::int64_t> batch_id,
                       std::int64_t qty_milli, std::int64_t unit_cost) {
    StockMovement m;
    m.variant_id = variant_id;
    m.warehouse_id = a.warehouseId;
    m.batch_id = batch_id;
    m.kind = MovementKind::transfer_in;
    m.qty_milli = qty_milli;
    m.unit_cost_paisa = unit_cost;
    m.source_type = SourceType::transfer;
    m.source_id = a.transferId;
    m.reason = a.fromShop;
    m.user_id = a.ctx.userId;
    m.at = a.ctx.at;
    m.business_date = a.ctx.businessDate;
    return m;
}

// The serial unit back in stock here: the same row when this shop knew it, else a new one.
Result<std::int64_t> receive_serial(db::Db& db, std::int64_t variant_id, const std::string& serial, const Arrival& a) {
    // The normalised key is used for matching, while the length limit applies to the trimmed text
    // as sent. A serial that normalises to nothing is refused, since it could not be told apart
    // from others like it.
    const std::string key = money::normalize_code(serial);
    if (key.empty() || text::char_count(text::trim(serial)) > text_limits::kSerialNumber) {
        return AppError::validation("errors.serialInvalid");
    }
    if (const auto found = TRY(repo::find_variant_serial_status(db, variant_id, key))) {
        // Also the same serial listed a second time in this file: its first listing put it in stock.
        if (found->status == "in_stock") return AppError::validation("errors.serialInStock");
        // The answer can be dropped: the check above has ruled out in_stock, the one status from
        // which a receive is refused. No order item is passed, so the unit's link to an earlier
        // sale is not cleared.
        TRY(change_serial_status(db, {found->id, SerialMove::receive, a.warehouseId, std::nullopt, std::nullopt, true,
                                      a.ctx.at}));
        return found->id;
    }
    // An instant that cannot be parsed gives the new id a time part of 0 instead of failing the
    // import.
    return repo::insert_serial_in_stock(db, new_ulid(parse_instant(a.ctx.at).value_or(0)), variant_id, serial, key,
                                        a.warehouseId, a.ctx.at);
}

// Books one file line. It must run after the transfer row exists, and lines must run in sequence,
// because each one's cost average counts the stock that earlier lines of the same variant brought
// in.
Result<void> receive_line(db::Db& db, const FileLine& line, std::int64_t variant_id, const Switches& on,
                          const Arrival& a) {
    const auto facts = TRY(load_stock_facts(db, variant_id));
    std::optional<std::int64_t> batch;
    // With the module off, or for a product without batches, the file's batch details are ignored
    // and the goods enter the stock held outside batches.
    if (on.batches && facts.has_batches) {
        batch = TRY(find_or_create_batch(db, variant_id, line.batchNo, line.mfgDate, line.expiryDate,
                                         line.unitCostPaisa, a.ctx.at));
    }
    // Has to precede the movements below; otherwise the incoming quantity would already be on hand
    // and be weighed twice.
    TRY(update_variant_cost(db, variant_id, line.qtyMilli, line.unitCostPaisa, a.ctx.at));
    if (on.serials && facts.is_serialized && !line.serials.empty()) {
        // Each serial stands for exactly 1000 milli-units, so three serials need a quantity of
        // 3000; 2500 or 4000 is refused. Without this check the serial movements would not add up
        // to the quantity used for the cost and the item. A serialised line that lists no serials
        // skips this branch and is booked as one movement without a serial.
        if (static_cast<__int128>(line.serials.size()) * 1000 != line.qtyMilli) {
            return AppError::validation("errors.serialsCount");
        }
        for (const auto& serial : line.serials) {
            auto m = incoming(a, variant_id, batch, 1000, line.unitCostPaisa);
            m.serial_id = TRY(receive_serial(db, variant_id, serial, a));
            TRY(apply_stock_movement(db, m, /*allow_negative=*/true));
        }
    } else {
        TRY(apply_stock_movement(db, incoming(a, variant_id, batch, line.qtyMilli, line.unitCostPaisa),
                                 /*allow_negative=*/true));
    }
    // The list as the file holds it, each serial its own JSON string.
    const Json serials = line.serials;
    // One item per file line, even when its serials made several movements.
    return repo::insert_transfer_item(db, {a.transferId, variant_id, batch, line.qtyMilli, line.unitCostPaisa,
                                           serials.dump()});
}

}  // namespace

// Builds the preview without stopping at unmatched lines: they are counted and kept with no
// variant, so the user sees the full list. An already imported file is likewise flagged, not
// refused; receive_from_branch does the refusing.
Result<TransferPreview> build_transfer_preview(db::Db& db, const TransferFile& file) {
    TDM_REQUIRES_LOCK(db);
    TransferPreview preview;
    preview.fileId = file.fileId;
    preview.fromShop = file.fromShop;
    preview.toBranch = file.toBranch;
    preview.transferNo = file.transferNo;
    preview.businessDate = file.businessDate;
    preview.lines.reserve(file.lines.size());
    for (const auto& line : file.lines) {
        TransferPreviewLine out{line, std::nullopt, std::nullopt};
        if (auto match = TRY(repo::match_file_line(db, line.code, line.barcode))) {
            out.variantId = match->variantId;
            out.localName = std::move(match->name);
        } else {
            ++preview.missing;
        }
        // Added for matched and unmatched lines alike, so preview.lines[i] belongs to
        // file.lines[i]. receive_from_branch relies on that shared index.
        preview.lines.push_back(std::move(out));
    }
    preview.alreadyImported = TRY(repo::branch_file_imported(db, file.fileId));
    return preview;
}

Result<std::int64_t> receive_from_branch(db::Db& db, const TransferFile& file, std::optional<std::int64_t> warehouse_id,
                                         const TransferContext& ctx) {
    TDM_REQUIRES_WRITE_TX(db);
    // Products may have changed since the user saw a preview, so the matches are worked out afresh
    // here.
    const auto preview = TRY(build_transfer_preview(db, file));
    if (preview.alreadyImported) return AppError::validation("errors.transferImported");
    // Past this point every preview line has a variantId, which is what allows the unchecked
    // dereference in the loop below.
    if (preview.missing > 0) return AppError::validation("errors.transferMissing");
    const auto warehouse = TRY(active_warehouse(db, warehouse_id));
    const auto transfer =
        TRY(insert_transfer(db, {"branch_in", std::nullopt, warehouse, file.fromShop, file.fileId, file.notes}, ctx));
    const Switches on{TRY(modules::is_module_on(db, Module::batches_expiry)),
                      TRY(modules::is_module_on(db, Module::serials))};
    const Arrival arrival{transfer.id, warehouse, file.fromShop, ctx};
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        TRY(receive_line(db, file.lines[i], *preview.lines[i].variantId, on, arrival));
    }
    const Json after{{"fileId", file.fileId}, {"fromShop", file.fromShop}, {"lines", file.lines.size()}};
    TRY(audit::write_audit(db, ctx.at, ctx.userId,
                           {"transfer_in", "stock", transfer.id, std::nullopt, after, std::nullopt}));
    return transfer.id;
}

}  // namespace tdm::stock
