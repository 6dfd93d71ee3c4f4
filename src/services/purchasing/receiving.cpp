/*
 * Books goods that arrive against an order. receive_goods reads the module switches once, sends
 * each line with a nonzero quantity through receive_line, then derives the order's status from
 * counts read after those writes. Within a line, the cost and prices are settled first, then the
 * batch, then the stock movements, and last the item's received quantity. An error can come after
 * earlier lines, or earlier steps of the same line, have written, so the caller's transaction must
 * be rolled back on failure.
 */
#include "services/purchasing/receiving.h"

#include <set>

#include "core/money.h"
#include "core/text_limits.h"
#include "db/contracts.h"
#include "db/repo/purchasing/purchases.h"
#include "services/modules.h"
#include "services/purchasing/po_lines.h"
#include "services/stock/serial_status.h"
#include "services/stock/stock.h"
#include "services/stock/stock_plan.h"
#include "util/text.h"

namespace tdm::purchasing {

namespace {

// A switch only permits the feature: receive_line also asks for the product's own batch or serial
// flag before using it.
struct Switches {
    bool batches = false;
    bool serials = false;
};

// The quantity is in base thousandths and the cost is per base unit. A serialised line makes one
// movement of 1000 per serial, any other line a single movement for its whole quantity.
stock::StockMovement purchase_movement(const Receipt& r, std::int64_t variant_id, std::optional<std::int64_t> batch,
                                       std::optional<std::int64_t> serial, std::int64_t qty, std::int64_t cost) {
    stock::StockMovement m;
    m.variant_id = variant_id;
    m.warehouse_id = r.warehouseId;
    m.batch_id = batch;
    m.serial_id = serial;
    m.kind = stock::MovementKind::purchase;
    m.qty_milli = qty;
    m.unit_cost_paisa = cost;
    m.source_type = stock::SourceType::purchase;
    m.source_id = r.poId;
    m.user_id = r.userId;
    m.at = r.now;
    m.business_date = r.businessDate;
    return m;
}

// New selling prices of an item that asks for them; each change leaves a history row.
Result<void> apply_new_prices(db::Db& db, const Receipt& r, const repo::ReceiptItem& item,
                              const repo::VariantPrices& before) {
    // The old values come from `before`, read ahead of all writes for the line, so the history
    // shows the price the receipt replaced.
    if (item.retailPricePaisa && *item.retailPricePaisa != before.retailPaisa) {
        TRY(repo::set_variant_retail(db, item.variantId, *item.retailPricePaisa, r.now));
        TRY(record_purchase_price_change(db, item.variantId, "retail", before.retailPaisa, *item.retailPricePaisa,
                                         r.poId, r.now, r.userId));
    }
    // With neither price given, the variant's discounted price is left alone instead of being
    // cleared below.
    if (!item.retailPricePaisa && !item.discountedPricePaisa) return {};
    // A new retail price without a discounted one clears the variant's discounted price.
    if (before.discountedPaisa != item.discountedPricePaisa) {
        // This history row is inserted directly because the discounted price may be none, which
        // the plain integers of record_purchase_price_change cannot carry.
        TRY(repo::set_variant_discounted(db, item.variantId, item.discountedPricePaisa, r.now));
        TRY(repo::insert_purchase_price_history(db, item.variantId, "discounted", before.discountedPaisa,
                                                item.discountedPricePaisa, r.poId, r.now, r.userId));
    }
    return {};
}

// Takes in each serial (a new row, or a known one back in stock) with one movement of one unit.
Result<void> receive_serials(db::Db& db, const Receipt& r, const ReceiveLine& line, const repo::ReceiptItem& item,
                             std::optional<std::int64_t> batch, std::int64_t base_qty, std::int64_t cost) {
    const auto serials = stock::clean_serials(line.serials);
    // Three serials need a base quantity of exactly 3000. A line without serials fails as well,
    // since its quantity is at least 1.
    if (static_cast<__int128>(serials.size()) * 1000 != base_qty) return AppError::validation("errors.serialsCount");
    std::set<std::string> seen;
    for (const auto& serial : serials) {
        // Duplicates are judged by the normalized key, so two spellings with the same key count as
        // one serial, while a new row is given both the text and the key.
        const std::string key = money::normalize_code(serial);
        if (key.empty() || text::char_count(serial) > text_limits::kSerialNumber || !seen.insert(key).second) {
            return AppError::validation("errors.serialInvalid");
        }
        const auto known = TRY(repo::find_serial(db, item.variantId, key));
        std::int64_t serial_id = 0;
        if (known && known->status == "in_stock") return AppError::validation("errors.serialInStock");
        // A serial the variant already knows keeps its row and id; only its status is moved back
        // through the receive step.
        if (known) {
            serial_id = known->id;
            TRY(stock::change_serial_status(db, {serial_id, stock::SerialMove::receive, r.warehouseId, std::nullopt,
                                                 line.poItemId, true, r.now}));
        } else {
            serial_id = TRY(repo::insert_serial(db, item.variantId, serial, key, r.warehouseId, line.poItemId, r.now));
        }
        TRY(stock::apply_stock_movement(db, purchase_movement(r, item.variantId, batch, serial_id, 1000, cost), true));
    }
    return {};
}

Result<void> receive_line(db::Db& db, const Receipt& r, const Switches& on, const ReceiveLine& line) {
    const auto found = TRY(repo::receipt_item(db, line.poItemId, r.poId));
    if (!found) return AppError::validation("errors.receiveQuantity");
    const auto& item = *found;
    // With 10000 ordered and 4000 already received, 6000 passes and 6001 does not. The 128-bit sum
    // keeps a huge typed quantity from overflowing past this limit.
    if (line.qtyMilli < 0 || static_cast<__int128>(item.qtyReceivedMilli) + line.qtyMilli > item.qtyOrderedMilli) {
        return AppError::validation("errors.receiveQuantity");
    }
    const auto facts = TRY(stock::load_stock_facts(db, item.variantId));
    // Conversion uses the factor stored on the item, so receiving does not look up unit
    // conversions again. At factor 12000, a quantity of 2000 becomes 24000, and a price of 120000
    // becomes a unit cost of 10000.
    const std::int64_t base_qty = TRY(money::checked_mul_div_round(line.qtyMilli, item.factorMilli, 1000));
    if (base_qty < 1 || (!facts.is_fractional && base_qty % 1000 != 0))
        return AppError::validation("errors.wholeUnits");
    const std::int64_t unit_cost = TRY(money::checked_mul_div_round(item.pricePaisa, 1000, item.factorMilli));

    const std::string batch_no = text::trim(line.batchNo);
    // Two items of one variant may not share a batch number on one order: say so plainly before
    // anything is written rather than let the unique item index refuse the write.
    if (!batch_no.empty() && TRY(repo::batch_taken_on_order(db, r.poId, line.poItemId, batch_no))) {
        return AppError::validation("errors.duplicateLine");
    }

    // Must be read before the cost and prices change: the snapshot, the history rows and the price
    // comparison all rely on the old values. An item that already has an old cost keeps its first
    // snapshot.
    const auto before = TRY(repo::variant_prices(db, item.variantId));
    if (!item.oldCostPaisa) TRY(repo::set_item_snapshot(db, line.poItemId, before.costPaisa, before.retailPaisa));
    const std::int64_t new_cost = TRY(stock::update_variant_cost(db, item.variantId, base_qty, unit_cost, r.now));
    if (new_cost != before.costPaisa) {
        TRY(record_purchase_price_change(db, item.variantId, "cost", before.costPaisa, new_cost, r.poId, r.now,
                                         r.userId));
    }
    if (item.updatePrices) TRY(apply_new_prices(db, r, item, before));

    const auto mfg = TRY(clean_optional_date(line.mfgDate));
    const auto expiry = TRY(clean_optional_date(line.expiryDate));
    std::optional<std::int64_t> batch;
    // When either condition is off, `batch` stays none and the stock movements carry no batch.
    if (on.batches && facts.has_batches) {
        batch = TRY(stock::find_or_create_batch(db, item.variantId, line.batchNo, mfg, expiry, unit_cost, r.now));
    }
    if (on.serials && facts.is_serialized) {
        TRY(receive_serials(db, r, line, item, batch, base_qty, unit_cost));
    } else {
        TRY(stock::apply_stock_movement(db,
                                        purchase_movement(r, item.variantId, batch, std::nullopt, base_qty, unit_cost),
                                        true));
    }
    // The received amount is added in purchase units, not base units, because it is compared with
    // the ordered quantity in the check at the top.
    return repo::add_item_receipt(db, line.poItemId, line.qtyMilli, batch_no, expiry, mfg);
}

std::string status_after(const repo::ReceiptCounts& counts, bool close) {
    // Closing wins over the counts, so an order closed with goods still outstanding becomes
    // "received".
    if (close || counts.outstanding == 0) return "received";
    return counts.started > 0 ? "partial" : "ordered";
}

}  // namespace

Result<void> receive_goods(db::Db& db, const Receipt& receipt, const std::vector<ReceiveLine>& lines, bool close) {
    TDM_REQUIRES_WRITE_TX(db);
    const Switches on{TRY(modules::is_module_on(db, Module::batches_expiry)),
                      TRY(modules::is_module_on(db, Module::serials))};
    bool any = false;
    // A negative quantity counts as something here and is then refused by receive_line, not
    // skipped.
    for (const auto& line : lines) any = any || line.qtyMilli != 0;
    // Closing is allowed with no quantities at all, which ends the order without booking stock.
    if (!any && !close) return AppError::validation("errors.nothingReceived");
    for (const auto& line : lines) {
        if (line.qtyMilli != 0) TRY(receive_line(db, receipt, on, line));
    }
    // Counted after the loop so that the lines just booked are included.
    const auto counts = TRY(repo::receipt_counts(db, receipt.poId));
    return repo::set_po_receipt(db, receipt.poId, status_after(counts, close), receipt.businessDate, receipt.userId,
                                receipt.now);
}

Result<void> record_purchase_price_change(db::Db& db, std::int64_t variant_id, std::string_view field,
                                          std::int64_t old_paisa, std::int64_t new_paisa, std::int64_t po_id,
                                          const std::string& now, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return repo::insert_purchase_price_history(db, variant_id, field, old_paisa, new_paisa, po_id, now, user_id);
}

}  // namespace tdm::purchasing
