/*
 * Builds the stored form of an invoice's lines from the values a save already has in memory, which
 * spares reading them all back. Each item combines the built line, its resolved names and codes,
 * its totals and its new row id, paired by position. The database is read only when some line may
 * have extra rows, so this must run after those rows are written, in the same transaction.
 */
#include "services/invoice/written_lines.h"

#include "db/contracts.h"

namespace tdm::invoice {
namespace {

// Whether the save may have written tyre, warranty, serial or batch rows for the line; a new
// line has no returns yet.
bool may_have_extras(const DraftLine& draft, const BuiltLine& line) {
    // Leans towards true: a needless read costs a query, while a wrong false would leave the
    // extras out of the view.
    return !draft.tyrePositions.empty() || line.warrantyMonths > 0 || line.isSerialized || line.hasBatches;
}

repo::StoredItem written_item(std::int64_t id, std::size_t index, const BuiltLine& l, const ResolvedLine& shown,
                              const LineTotals& t) {
    repo::StoredItem v;
    v.id = id;
    v.lineNo = static_cast<std::int64_t>(index + 1);
    v.kind = l.kind;
    v.productId = l.productId;
    v.variantId = l.variantId;
    v.description = l.description;
    v.name2 = shown.name2;
    v.code = shown.code;
    v.unitCode = shown.baseUnitCode;
    // As the stored line reads it: the base unit's fraction for goods, any quantity for the rest.
    v.isFractional = l.kind == LineKind::product || l.kind == LineKind::buyback ? l.baseUnitFractional : true;
    v.qtyMilli = l.baseQtyMilli;
    v.saleUnitId = l.saleUnitId;
    v.saleUnitCode = shown.unitCode;
    // A line without a sale quantity of its own shows its base quantity.
    v.saleQtyMilli = l.saleQtyMilli.value_or(l.baseQtyMilli);
    v.unitFactorMilli = l.unitFactorMilli;
    v.unitPricePaisa = l.unitPricePaisa;
    // The charged price, discount, line total and tax come from the computed totals, while the
    // unit price is the built line's own.
    v.chargedPricePaisa = t.chargedPricePaisa;
    v.lineDiscountPaisa = t.lineDiscountPaisa;
    v.lineTotalPaisa = t.lineTotalPaisa;
    v.taxPaisa = t.taxPaisa;
    v.costPaisa = l.unitCostPaisa;
    v.vehicleType = l.vehicleType;
    v.reminderDueDate = l.reminderDueDate;
    v.reminderDueKm = l.reminderDueKm;
    v.staffId = l.staffId;
    v.rackLocation = l.rackLocation;
    return v;
}

}  // namespace

Result<std::vector<repo::StoredItem>> written_invoice_items(db::Db& db, std::int64_t invoice_id,
                                                            const InvoiceDraft& draft, const BuiltInvoice& built,
                                                            const std::vector<std::int64_t>& item_ids) {
    TDM_REQUIRES_WRITE_TX(db);
    const std::size_t n = built.lines.size();
    // The lists are read by the same index below, so a difference in length is refused as an
    // internal error before anything is paired wrongly.
    if (item_ids.size() != n || built.resolved.size() != n || built.totals.lines.size() != n ||
        draft.lines.size() != n) {
        return AppError::internal("invoice lines and their written rows differ in number");
    }
    std::vector<repo::StoredItem> items;
    items.reserve(n);
    bool extras = false;
    for (std::size_t i = 0; i < n; ++i) {
        items.push_back(written_item(item_ids[i], i, built.lines[i], built.resolved[i], built.totals.lines[i]));
        // Once one line sets the flag it stays set.
        extras = extras || may_have_extras(draft.lines[i], built.lines[i]);
    }
    // One call completes the items of the whole invoice in place.
    if (extras) TRY(repo::add_invoice_line_extras(db, invoice_id, items));
    return items;
}

}  // namespace tdm::invoice
