/*
 * Books stock transfers as a numbered header, paired stock movements and item rows. For an
 * internal transfer, internal_transfer_ends settles the two warehouses first;
 * move_between_warehouses then inserts the header, plans each line with plan_stock_out and hands
 * each portion to move_portion. The header's id ties together the movements, the item rows and the
 * audit entry. An error returns at once and leaves earlier writes in place, so the caller's
 * transaction has to be rolled back.
 */
#include "services/stock/transfers.h"

#include "core/instant.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/stock/stock_movements.h"
#include "db/repo/stock/stock_serials.h"
#include "db/repo/stock/transfers.h"
#include "services/audit.h"
#include "services/numbering.h"
#include "services/stock/stock.h"
#include "services/stock/stock_plan.h"
#include "services/stock/warehouse_checks.h"
#include "util/invariant_check.h"
#include "util/json.h"
#include "util/ulid.h"

namespace tdm::stock {

namespace {

// A missing row is a database error, not a validation error: it is not reported as something the
// operator typed wrong.
Result<std::int64_t> variant_cost(db::Db& db, std::int64_t variant_id) {
    auto cost = TRY(repo::find_variant_cost(db, variant_id));
    if (!cost) return AppError::database("no product_variants row " + std::to_string(variant_id));
    return *cost;
}

// Fills in what both bookings of a portion share; move_portion adds the goods, the cost, the kind,
// the warehouse and the signed quantity.
StockMovement transfer_movement(const TransferContext& ctx, std::int64_t transfer_id) {
    StockMovement m;
    m.source_type = SourceType::transfer;
    m.source_id = transfer_id;
    m.user_id = ctx.userId;
    m.at = ctx.at;
    m.business_date = ctx.businessDate;
    return m;
}

// One portion out of the source and into the destination, the serial following it, and its row.
Result<void> move_portion(db::Db& db, const StockPortion& portion, std::int64_t variant_id, std::int64_t unit_cost,
                          std::int64_t from_warehouse, std::int64_t to_warehouse, std::int64_t transfer_id,
                          const TransferContext& ctx) {
    StockMovement m = transfer_movement(ctx, transfer_id);
    m.variant_id = variant_id;
    m.batch_id = portion.batch_id;
    m.serial_id = portion.serial_id;
    m.unit_cost_paisa = unit_cost;
    m.kind = MovementKind::transfer_out;
    m.warehouse_id = from_warehouse;
    // Signed from the warehouse's side: a portion of 2000 is booked as -2000 here and +2000 below,
    // so the two movements cancel out over both warehouses. The outgoing one comes first, so a
    // shortage stops the move before the destination is touched.
    m.qty_milli = -portion.qty_milli;
    TRY(apply_stock_movement(db, m, /*allow_negative=*/false));
    m.kind = MovementKind::transfer_in;
    m.warehouse_id = to_warehouse;
    m.qty_milli = portion.qty_milli;
    // Goods coming in may land on a level that stays below zero, such as -5000 plus 3000, and that
    // must not block the move.
    TRY(apply_stock_movement(db, m, /*allow_negative=*/true));

    Json serials = Json::array();
    // The movements carry the serial's id, but its warehouse is set separately here. The item
    // row's list holds that one id, or stays empty for goods without a serial.
    if (portion.serial_id) {
        TRY(repo::move_serial_to_warehouse(db, *portion.serial_id, to_warehouse, ctx.at));
        serials.push_back(*portion.serial_id);
    }
    return repo::insert_transfer_item(db, {transfer_id, variant_id, portion.batch_id, portion.qty_milli, unit_cost,
                                           serials.dump()});
}

}  // namespace

Result<InsertedTransfer> insert_transfer(db::Db& db, const NewTransfer& t, const TransferContext& ctx) {
    TDM_REQUIRES_WRITE_TX(db);
    // Drawn before the notes are checked, so a refusal for their length comes after the sequence
    // was asked for and relies on the caller's rollback.
    const auto seq = TRY(numbering::next_sequence(db, numbering::Document::stock_transfer));
    const auto& series = numbering::numbering_of(numbering::Document::stock_transfer);
    std::string number = numbering::format_document_number(series.pattern, "", ctx.businessDate, seq);
    std::string notes = TRY(require_max_len(t.notes, text_limits::kTransferNotes));
    repo::TransferHeader header{new_ulid(parse_instant(ctx.at).value_or(0)),
                                number,
                                seq,
                                t.kind,
                                t.fromWarehouseId,
                                t.toWarehouseId,
                                t.branchName,
                                t.fileId,
                                ctx.businessDate,
                                notes};
    const auto id = TRY(repo::insert_transfer_header(db, header, ctx.at, ctx.userId));
    return InsertedTransfer{id, std::move(number), std::move(notes)};
}

Result<TransferEnds> internal_transfer_ends(db::Db& db, const TransferInput& input) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto from = TRY(active_warehouse(db, input.fromWarehouseId));
    const auto to = TRY(active_warehouse(db, input.toWarehouseId));
    // The missing destination is tested on the input, since `to` is a plain id by now and no
    // longer shows whether one was given.
    if (!input.toWarehouseId || from == to) return AppError::validation("errors.sameWarehouse");
    return TransferEnds{from, to};
}

Result<std::int64_t> move_between_warehouses(db::Db& db, const TransferInput& input, std::int64_t from_warehouse,
                                             std::int64_t to_warehouse, const TransferContext& ctx) {
    TDM_ASSERT(from_warehouse != to_warehouse, "a move from a warehouse to itself");
    TDM_REQUIRES_WRITE_TX(db);
    // Refused before insert_transfer, so an empty input draws no number and leaves no header.
    if (input.lines.empty()) return AppError::validation("errors.noLines");
    const auto transfer =
        TRY(insert_transfer(db, {"internal", from_warehouse, to_warehouse, "", std::nullopt, input.notes}, ctx));
    for (const auto& line : input.lines) {
        // The cost before the line moves; a move between warehouses never changes it.
        const auto unit_cost = TRY(variant_cost(db, line.variantId));
        // Planned only after the earlier lines have been booked, so a second line of the same
        // variant sees the levels they left behind.
        const auto portions =
            TRY(plan_stock_out(db, StockOutLine{line.variantId, line.qtyMilli, line.batchId, line.serials},
                               from_warehouse));
        for (const auto& portion : portions) {
            TRY(move_portion(db, portion, line.variantId, unit_cost, from_warehouse, to_warehouse, transfer.id, ctx));
        }
    }
    // Counts the lines entered, not the portions: one line split over two batches is 1 here but
    // has two item rows.
    const Json after{{"from", from_warehouse}, {"to", to_warehouse}, {"lines", input.lines.size()}};
    TRY(audit::write_audit(db, ctx.at, ctx.userId,
                           {"transfer", "stock", transfer.id, std::nullopt, after, std::nullopt}));
    return transfer.id;
}

}  // namespace tdm::stock
