/*
 * Holds the rules and row building behind saving and receiving: whether a supplier can be used,
 * which orders may still change or take goods, and how input becomes a header row, item rows and a
 * bill picture. header_row serves both insert and update, so the two compute the total alike.
 * Lines and charges are expected to be checked already, and require_po_editable has to be asked
 * before an existing order is updated or its items are replaced.
 */
#include "services/purchasing/orders.h"

#include "core/instant.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/ledger/supplier_ledger.h"
#include "db/repo/purchasing/purchases.h"
#include "services/numbering.h"

namespace tdm::purchasing {

namespace {

Result<repo::PoHeaderRow> header_row(const PoInput& input, const std::vector<PoLineInput>& lines,
                                     const std::string& status, std::int64_t warehouse_id) {
    repo::PoHeaderRow row;
    row.supplierId = input.supplierId;
    row.warehouseId = warehouse_id;
    row.status = status;
    row.subtotalPaisa = TRY(po_subtotal(lines));
    row.supplierInvoiceNo = TRY(require_max_len(input.supplierInvoiceNo, text_limits::kSupplierInvoiceNo));
    row.discountPaisa = input.discountPaisa;
    row.otherChargesPaisa = input.otherChargesPaisa;
    // The charges rule has passed, so the total is between 0 and subtotal + charges.
    row.totalPaisa = row.subtotalPaisa + input.otherChargesPaisa - input.discountPaisa;
    row.notes = TRY(require_max_len(input.notes, text_limits::kPurchaseNotes));
    return row;
}

}  // namespace

Result<void> require_supplier(db::Db& db, std::optional<std::int64_t> supplier_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // No supplier at all is accepted; a caller that needs one tests for it itself.
    if (supplier_id && !TRY(repo::live_supplier_exists(db, *supplier_id))) {
        return AppError::validation("errors.supplierGone");
    }
    return {};
}

Result<std::int64_t> insert_purchase_order(db::Db& db, const PoInput& input, const std::vector<PoLineInput>& lines,
                                           const NewOrder& order) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto& numbering = numbering::numbering_of(numbering::Document::purchase_order);
    // The sequence is drawn before the header's text lengths are checked. If that check fails the
    // counter has already moved, and rolling back the caller's transaction gives the number back.
    const std::int64_t seq = TRY(numbering::next_sequence(db, numbering::Document::purchase_order));
    // The purchase order pattern has no {PREFIX}, so the empty prefix changes nothing. Sequence 7
    // on 2024-11-30 gives PO-2411-00007.
    const std::string po_no = numbering::format_document_number(numbering.pattern, "", order.businessDate, seq);
    const auto row = TRY(header_row(input, lines, order.status, order.warehouseId));
    // The bare sequence is stored beside the number text, because next_sequence uses the largest
    // stored one as its floor.
    return repo::insert_po(db, new_ulid_at(order.now), po_no, seq, row, order.businessDate, order.userId, order.now);
}

Result<void> update_purchase_order(db::Db& db, std::int64_t po_id, const PoInput& input,
                                   const std::vector<PoLineInput>& lines, const std::string& status,
                                   std::int64_t warehouse_id, std::int64_t user_id, const std::string& now) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto row = TRY(header_row(input, lines, status, warehouse_id));
    return repo::update_po(db, po_id, row, user_id, now);
}

Result<void> require_po_editable(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto state = TRY(repo::po_edit_state(db, po_id));
    if (!state) return AppError::not_found();
    const bool open = state->status == "draft" || state->status == "ordered";
    // Any received quantity locks the order, even while its status still reads draft or ordered.
    if (!open || state->receivedMilli > 0) return AppError::validation("errors.poLocked");
    return {};
}

Result<repo::PoHead> require_po_receivable(db::Db& db, std::int64_t po_id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto head = TRY(repo::live_po_head(db, po_id));
    if (!head) return AppError::not_found();
    // A partial order may take more goods here, although require_po_editable refuses to let it be
    // edited.
    if (head->status != "draft" && head->status != "ordered" && head->status != "partial") {
        return AppError::validation("errors.poLocked");
    }
    return std::move(*head);
}

Result<void> replace_po_items(db::Db& db, std::int64_t po_id, const std::vector<PoLineInput>& lines,
                              const std::string& now) {
    TDM_REQUIRES_WRITE_TX(db);
    // Items are replaced as a whole, not matched to the old ones, so item ids read before this
    // call must not be used after it.
    TRY(repo::delete_po_items(db, po_id));
    std::int64_t line_no = 0;
    for (const auto& line : lines) {
        const auto facts = TRY(stock::load_stock_facts(db, line.variantId));
        repo::PoItemRow row;
        row.variantId = line.variantId;
        row.unitId = line.unitId;
        row.qtyOrderedMilli = line.qtyMilli;
        row.pricePaisa = line.pricePaisa;
        row.retailPricePaisa = line.retailPricePaisa;
        row.discountedPricePaisa = line.discountedPricePaisa;
        row.updatePrices = line.updatePrices;
        row.batchNo = line.batchNo;
        row.mfgDate = line.mfgDate;
        row.expiryDate = line.expiryDate;
        // The factor is worked out from the variant's facts and the line's unit at saving time and
        // stored with the item.
        row.factorMilli = TRY(resolve_purchase_factor(db, facts, line.unitId));
        // Numbered from 1 in list order, so three lines get 1, 2 and 3.
        row.lineNo = ++line_no;
        TRY(repo::insert_po_item(db, po_id, row, now));
    }
    return {};
}

Result<void> save_bill_image(db::Db& db, std::int64_t po_id, const ImageChange& change) {
    TDM_REQUIRES_WRITE_TX(db);
    switch (change.kind) {
        case ImageChange::Kind::keep: return {};
        case ImageChange::Kind::remove: return repo::set_po_bill_image(db, po_id, std::nullopt, std::nullopt);
        case ImageChange::Kind::set: {
            // Validated before the write, so a refused picture leaves the stored one as it was.
            auto image = TRY(validate_image_data_url(change.dataUrl));
            return repo::set_po_bill_image(db, po_id, image.bytes, image.mediaType);
        }
    }
    return {};
}

}  // namespace tdm::purchasing
