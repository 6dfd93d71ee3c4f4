/*
 * Turns the stored items of the last bill found for a vehicle or customer into fresh draft lines.
 * It only reads: first the invoice id, then that invoice's items, which repeatable_lines filters
 * and copies.
 */
#include "services/invoice/repeat_visit.h"

#include <utility>

#include "db/contracts.h"
#include "db/repo/invoice/invoices.h"
#include "db/repo/invoice/sales_records_visits.h"

namespace tdm::invoice {

namespace {

std::vector<DraftLine> repeatable_lines(const std::vector<repo::StoredItem>& items) {
    std::vector<DraftLine> lines;
    for (const auto& item : items) {
        if (!item.variantId || item.kind == LineKind::free_service || item.kind == LineKind::buyback) continue;
        // Fields not set below keep their DraftLine defaults, so details tied to the old bill do
        // not carry over. A field added to DraftLine is likewise left out until it is copied here.
        DraftLine line;
        line.kind = item.kind;
        line.variantId = item.variantId;
        line.qtyMilli = item.saleQtyMilli;
        line.unitPricePaisa = item.unitPricePaisa;
        line.lineDiscountPaisa = 0;
        line.vehicleType = item.vehicleType;
        line.saleUnitId = item.saleUnitId;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

Result<std::vector<DraftLine>> repeat_last_visit(db::Db& db, std::optional<std::int64_t> vehicle_id,
                                                 std::optional<std::int64_t> customer_id) {
    TDM_REQUIRES_LOCK(db);
    auto last = TRY(repo::last_invoice_id(db, vehicle_id, customer_id));
    if (!last) return std::vector<DraftLine>{};
    return repeatable_lines(TRY(repo::load_invoice_items(db, *last)));
}

}  // namespace tdm::invoice
