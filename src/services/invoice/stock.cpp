/*
 * Turns the lines of a bill into stock movements. One StockOut carries the connection, the
 * invoice's figures and the module switches, and stock_out_invoice sends each line down a path
 * chosen by its kind. Product lines are first planned as lots, then each lot is stored and moved
 * out; package lines move out their supplies, and buy-back lines move goods in after updating the
 * cost. An error can come after some rows are written, so the caller must roll back.
 */
#include "services/invoice/stock.h"

#include "core/instant.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/invoice/invoice_stock_lots.h"
#include "db/repo/stock/stock_levels.h"
#include "services/modules.h"
#include "services/stock/serial_status.h"
#include "services/stock/stock.h"
#include "services/stock/stock_plan.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::invoice {
namespace {

// A share of one line's quantity from a single batch or serial, or from plain stock when both ids
// are empty. The quantity is positive here; product_line flips the sign.
struct Lot {
    std::optional<std::int64_t> batchId;
    std::optional<std::int64_t> serialId;
    std::int64_t qtyMilli = 0;
};

struct StockOut {
    db::Db& db;
    std::int64_t invoiceId;
    std::int64_t warehouseId;
    bool sellZeroStock;
    bool serialsOn;
    bool batchesOn;
    std::int64_t userId;
    // The two texts are held by reference, so the caller's strings must outlive this object.
    const std::string& now;
    const std::string& businessDate;

    // qty is signed: negative takes stock out of the warehouse, positive brings it in. Batch and
    // serial are left for the caller to fill in.
    stock::StockMovement movement(std::int64_t variant, stock::MovementKind kind, std::int64_t qty,
                                  std::int64_t cost) const {
        stock::StockMovement m;
        m.variant_id = variant;
        m.warehouse_id = warehouseId;
        m.kind = kind;
        m.qty_milli = qty;
        m.unit_cost_paisa = cost;
        m.source_type = stock::SourceType::invoice;
        m.source_id = invoiceId;
        m.user_id = userId;
        m.at = now;
        m.business_date = businessDate;
        return m;
    }

    // Each typed serial is marked sold at once, so the same serial twice on the bill is not in
    // stock the second time.
    Result<std::vector<Lot>> serial_lots(const BuiltLine& line, std::int64_t item_id, const DraftLine& draft) {
        std::vector<Lot> lots;
        for (const auto& typed : draft.serials) {
            // Blank entries are passed over and do not count towards the number of serials.
            if (text::trim(typed).empty()) continue;
            const auto serial =
                TRY(repo::serial_in_stock(db, *line.variantId, money::normalize_code(typed), warehouseId));
            if (!serial) return AppError::validation("errors.serialNotInStock");
            TRY(stock::change_serial_status(db, {*serial, stock::SerialMove::sell, std::nullopt, item_id, std::nullopt,
                                                 true, now}));
            // A serial stands for exactly one unit, 1000 milli.
            lots.push_back({std::nullopt, *serial, 1000});
        }
        // Three serials fit only a quantity of 3000 milli; 2500 can never match. The test comes
        // after the serials were marked sold, so a mismatch relies on the caller's rollback.
        if (static_cast<__int128>(lots.size()) * 1000 != line.baseQtyMilli) {
            return AppError::validation("errors.serialsCount");
        }
        return lots;
    }

    // Serials take precedence over batches. With a module off, its kind of tracking is skipped and
    // the line can fall through to one plain lot.
    Result<std::vector<Lot>> plan_lots(const BuiltLine& line, std::int64_t item_id, const DraftLine& draft) {
        if (serialsOn && line.isSerialized) return serial_lots(line, item_id, draft);
        if (batchesOn && line.hasBatches) {
            // A batch chosen on the draft supplies the whole quantity. Only its belonging to the
            // variant is checked here, not how much it holds.
            if (draft.batchId) {
                if (!TRY(repo::batch_of_variant(db, *draft.batchId, *line.variantId))) {
                    return AppError::validation("errors.batchGone");
                }
                return std::vector<Lot>{{draft.batchId, std::nullopt, line.baseQtyMilli}};
            }
            // Each portion becomes its own lot, so one line can draw on several batches.
            const auto portions =
                TRY(stock::pick_batches_by_expiry(db, *line.variantId, warehouseId, line.baseQtyMilli, businessDate));
            std::vector<Lot> lots;
            for (const auto& p : portions) lots.push_back({p.batch_id, std::nullopt, p.qty_milli});
            return lots;
        }
        return std::vector<Lot>{{std::nullopt, std::nullopt, line.baseQtyMilli}};
    }

    Result<void> product_line(const BuiltLine& line, std::int64_t item_id, const DraftLine& draft) {
        const auto lots = TRY(plan_lots(line, item_id, draft));
        for (const auto& lot : lots) {
            TRY(repo::insert_invoice_item_lot(db, new_ulid(parse_instant(now).value_or(0)), item_id, lot.batchId,
                                              lot.serialId, lot.qtyMilli, now));
            auto m = movement(*line.variantId, stock::MovementKind::sale, -lot.qtyMilli, line.unitCostPaisa);
            m.batch_id = lot.batchId;
            m.serial_id = lot.serialId;
            // A serial lot passes true whatever the shop's setting, as serial_lots has already
            // found that serial in stock.
            TRY(stock::apply_stock_movement(db, m, sellZeroStock || lot.serialId.has_value()));
        }
        return ok();
    }

    // The cost comes from the supply variant at this moment, not from the package line.
    Result<void> package_line(const BuiltLine& line) {
        for (const auto& s : TRY(repo::package_supplies(db, *line.productId))) {
            // Supply per package unit times units sold: 250 milli each for 2000 milli sold is 2000
            // * 250 / 1000 = 500 milli.
            const std::int64_t qty = money::mul_div_round(line.baseQtyMilli, s.qtyMilli, 1000);
            const auto cost = TRY(repo::supply_variant_cost_paisa(db, s.variantId));
            if (!cost) return AppError::database("package supply variant missing");
            // Passes true, so sellZeroStock has no say over supplies.
            TRY(stock::apply_stock_movement(db, movement(s.variantId, stock::MovementKind::supply_use, -qty, *cost),
                                            true));
        }
        return ok();
    }

    // Buy-back lines carry a negative quantity: -1000 milli on the bill is 1000 milli coming in.
    Result<void> buyback_line(const BuiltLine& line) {
        const std::int64_t incoming = -line.baseQtyMilli;
        // Done before the movement, so the incoming units are not yet booked when the cost is
        // updated.
        TRY(stock::update_variant_cost(db, *line.variantId, incoming, line.unitCostPaisa, now));
        TRY(stock::apply_stock_movement(db,
                                        movement(*line.variantId, stock::MovementKind::buyback, incoming,
                                                 line.unitCostPaisa),
                                        true));
        return ok();
    }
};

}  // namespace

Result<void> stock_out_invoice(db::Db& db, std::int64_t invoice_id, std::int64_t warehouse_id,
                               const std::vector<BuiltLine>& lines, const std::vector<std::int64_t>& item_ids,
                               const std::vector<DraftLine>& draft_lines, bool sell_zero_stock, std::int64_t user_id,
                               const std::string& now_text, const std::string& business_date) {
    TDM_REQUIRES_WRITE_TX(db);
    // The module switches are read once, so all lines of the bill follow the same setting.
    StockOut out{db,
                 invoice_id,
                 warehouse_id,
                 sell_zero_stock,
                 TRY(modules::is_module_on(db, Module::serials)),
                 TRY(modules::is_module_on(db, Module::batches_expiry)),
                 user_id,
                 now_text,
                 business_date};
    const std::size_t n = std::min({lines.size(), item_ids.size(), draft_lines.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const BuiltLine& line = lines[i];
        // The id tests matter because the line methods read these optionals unchecked. A line that
        // fits no branch moves no stock.
        if (line.kind == LineKind::product && line.variantId) {
            TRY(out.product_line(line, item_ids[i], draft_lines[i]));
        } else if (line.kind == LineKind::package && line.productId) {
            TRY(out.package_line(line));
        } else if (line.kind == LineKind::buyback && line.variantId) {
            TRY(out.buyback_line(line));
        }
    }
    return ok();
}

}  // namespace tdm::invoice
