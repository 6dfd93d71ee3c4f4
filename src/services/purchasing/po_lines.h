// The lines of a purchase order as typed, and their checks: purchase units, whole-unit rules,
// prices, dates, and the merging of repeated lines; the money value of the lines and the bounds
// of the order's discount and charges.
//
// Invariants of checked lines: one line per (variant, trimmed batch number), in the order each
// first appeared, so the items written from them always satisfy the unique item index; every
// later step (subtotal, items, receipt) works on the checked lines only.
// REQUIRES (functions taking a Db): connection locked. Nothing here writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "services/stock/stock.h"

namespace tdm::purchasing {

struct PoLineInput {
    std::int64_t variantId = 0;
    std::optional<std::int64_t> unitId;
    std::int64_t qtyMilli = 0;
    std::int64_t pricePaisa = 0;
    std::optional<std::int64_t> retailPricePaisa;
    std::optional<std::int64_t> discountedPricePaisa;
    bool updatePrices = true;
    std::string batchNo;
    std::optional<std::string> mfgDate;
    std::optional<std::string> expiryDate;
    std::vector<std::string> serials;
};
TDM_DOCS(PoLineInput, "", {"unitId", "The purchase unit; `None` = the product's own unit."},
         {"qtyMilli", "Quantity in purchase units."}, {"pricePaisa", "Price per purchase unit."},
         {"retailPricePaisa", "New selling price per product unit, applied on receiving when `updatePrices` is set."},
         {"discountedPricePaisa", "New discounted selling price per product unit, under the same rule."},
         {"serials", "Serial numbers or IMEIs, one per unit, for serialised products."})
TDM_OPTIONAL_KEYS(PoLineInput, "serials")
TDM_RECORD(PoLineInput, variantId, unitId, qtyMilli, pricePaisa, retailPricePaisa, discountedPricePaisa, updatePrices,
           batchNo, mfgDate, expiryDate, serials)

struct PoInput {
    std::optional<std::int64_t> supplierId;
    std::optional<std::int64_t> warehouseId;
    std::string supplierInvoiceNo;
    std::vector<PoLineInput> lines;
    std::int64_t discountPaisa = 0;
    std::int64_t otherChargesPaisa = 0;
    std::string notes;
    ImageChange billImage;
};
TDM_DOCS(PoInput, "", {"warehouseId", "`None` = the main warehouse."})
TDM_RECORD(PoInput, supplierId, warehouseId, supplierInvoiceNo, lines, discountPaisa, otherChargesPaisa, notes,
           billImage)

// "errors.noLines", then per line in order: "errors.productGone", "errors.quantity",
// "errors.priceNegative", "errors.discountedPrice", "errors.amountTooLarge" (a price past
// money::kLargestEntryPaisa), "errors.purchaseUnit", "errors.wholeUnits", "errors.amountTooLarge"
// (the price of one unit of the product's own past the same bound),
// "errors.tooLong" (batch over 40), "errors.dateFormat", "errors.duplicateLine" (the same
// variant and batch at another unit or price).
Result<std::vector<PoLineInput>> check_po_lines(db::Db& db, const std::vector<PoLineInput>& lines);

// Milli-units of the product's own unit in one purchase unit (1000 without one);
// "errors.purchaseUnit" when the product has no unit or no conversion links the two.
Result<std::int64_t> resolve_purchase_factor(db::Db& db, const stock::StockFacts& facts,
                                             std::optional<std::int64_t> unit_id);

// The sum of the line amounts, each quantity x price rounded on its own; "errors.amountTooLarge"
// for a line amount past money::kLargestEntryPaisa.
Result<std::int64_t> po_subtotal(const std::vector<PoLineInput>& lines);

// "errors.purchaseCharges" for a negative discount or charge, or a discount above subtotal +
// charges (the total is never negative); then "errors.amountTooLarge" for a discount, charge or
// total past money::kLargestEntryPaisa.
Result<void> check_charges(std::int64_t subtotal, std::int64_t discount, std::int64_t other_charges);

// None for none or blank; else the calendar date "YYYY-MM-DD" it reads as (a month or day
// without its leading zero is accepted); "errors.dateFormat" otherwise.
Result<std::optional<std::string>> clean_optional_date(const std::optional<std::string>& text);

}  // namespace tdm::purchasing
