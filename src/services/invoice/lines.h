// Resolving a sale line: a DraftLine checked against the catalogue, the shop's settings and
// modules, the stock of the selling warehouse and the rest of the bill, and turned into what
// saving needs (BuiltLine), what the screen shows (ResolvedLine) and what the arithmetic prices
// (LineAmounts).
//
// REQUIRES: connection locked (and a save's write transaction open when saving). Nothing here
// writes; a failed line leaves no trace.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/invoice_draft.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/settings.h"
#include "services/invoice/catalog_rows.h"
#include "services/invoice/math.h"
#include "services/modules.h"
#include "services/stock/units.h"

namespace tdm::invoice {

// One sale line ready to be stored.
struct BuiltLine {
    std::optional<std::int64_t> productId;
    std::optional<std::int64_t> variantId;
    std::optional<std::int64_t> baseUnitId;
    std::optional<std::int64_t> saleUnitId;    // only when sold in a unit other than the base unit
    std::optional<std::int64_t> saleQtyMilli;  // only with saleUnitId
    std::optional<std::int64_t> reminderDueKm;
    std::optional<std::int64_t> staffId;  // the mechanic of a labour line
    std::string description;
    std::optional<std::string> vehicleType;
    std::optional<std::string> reminderDueDate;
    std::int64_t baseQtyMilli = 0;    // negative on buy-back lines
    std::int64_t unitPricePaisa = 0;  // per unit sold
    std::int64_t unitCostPaisa = 0;   // per base unit; on a buy-back line the price paid
    std::int64_t unitFactorMilli = 1000;
    LineKind kind = LineKind::product;
    // The product's own facts as the line was resolved, for the stock-out, the warranty and the
    // saved line a save answers with.
    bool hasBatches = false;
    bool isSerialized = false;
    std::int64_t warrantyMonths = 0;
    bool baseUnitFractional = false;
    std::string rackLocation;
};

// A line as the screen shows it after the catalogue has been applied.
struct ResolvedLine {
    std::string description;
    std::string name2;
    std::string code;
    std::optional<std::string> unitCode;
    bool isFractional = false;
    std::optional<std::string> baseUnitCode;
    std::int64_t baseQtyMilli = 0;
    std::vector<stock::UnitChoice> units;
    std::int64_t unitPricePaisa = 0;
    std::optional<std::int64_t> stockMilli;
    bool serialized = false;
    bool batched = false;
    bool tyre = false;
};
TDM_RECORD(ResolvedLine, description, name2, code, unitCode, isFractional, baseUnitCode, baseQtyMilli, units,
           unitPricePaisa, stockMilli, serialized, batched, tyre)

// A notice that does not stop the sale: the 1-based line (0 = the whole bill) and a message key.
struct Warning {
    std::int64_t line = 0;
    std::string key;
};
TDM_RECORD(Warning, line, key)

// What a line is resolved against.
struct LineContext {
    const repo::InvoiceSettings* settings = nullptr;
    const modules::ModuleSet* modules = nullptr;
    const CatalogRows* catalog = nullptr;  // holds the row of every variant the bill's lines name
    std::int64_t warehouseId = 0;
    std::optional<std::int64_t> customerId;
    std::optional<std::int64_t> vehicleId;
    std::optional<std::int64_t> odometerKm;
    std::optional<std::int64_t> editingInvoiceId;
    std::string businessDate;  // "YYYY-MM-DD"
    bool saving = false;
    std::vector<Warning>* warnings = nullptr;            // appended to
    std::set<std::string>* usedTyrePositions = nullptr;  // one set for the whole bill
};

struct SaleLine {
    BuiltLine built;
    ResolvedLine resolved;
    LineAmounts amounts;
};

// The first failed check ends with its key (validation) or the module-off error; see the order in
// lines.cpp.
Result<SaleLine> resolve_sale_line(db::Db& db, LineContext& context, const DraftLine& line, std::int64_t line_no);

}  // namespace tdm::invoice
