// The catalogue rows a bill's lines are resolved against: each variant the draft names with its
// product, unit, category and its stock in the selling warehouse, read in one statement for the
// whole bill (building a bill writes nothing, so rows read at its start are the rows each line
// would read).
//
// REQUIRES: connection locked (and a save's write transaction open when saving).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/invoice_draft.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::invoice {

struct CatalogRow {
    std::int64_t productId = 0;
    std::string productKind;
    std::string displayName;
    std::string name2;
    std::string code;
    std::optional<std::int64_t> unitId;
    std::optional<std::string> unitCode;
    bool unitFractional = false;
    std::int64_t retailPaisa = 0;
    std::optional<std::int64_t> discountedPaisa;
    std::int64_t costPaisa = 0;
    bool allowBuyback = false;
    std::optional<std::int64_t> reminderDays;
    std::optional<std::int64_t> reminderKm;
    bool active = true;
    bool hasBatches = false;
    bool serialized = false;
    std::int64_t warrantyMonths = 0;
    std::int64_t stockMilli = 0;  // in the selling warehouse
    bool hasPackUnits = false;
    std::string rackLocation;
};

// By variant id; a missing or deleted variant (or product) has no row.
using CatalogRows = std::unordered_map<std::int64_t, CatalogRow>;

// The rows of every variant the lines name, with the stock in `warehouse_id`.
Result<CatalogRows> read_catalog_rows(db::Db& db, const std::vector<DraftLine>& lines, std::int64_t warehouse_id);

}  // namespace tdm::invoice
