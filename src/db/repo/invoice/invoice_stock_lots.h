// What a sale's stock-out reads and writes beside the stock engine: the serial a typed key names in
// the selling warehouse, the lots (invoice_item_lots) each line took, the supplies a wash package
// uses up with their cost, and the serials a line's lots name. Marking a serial sold goes through
// services/stock/serial_status.h, which links it to the invoice line that sold it.
//
// Invariant: a lot names at most one serial or one batch; a plain lot names neither.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// One supply a wash package uses, per base unit of the package sold.
struct PackageSupplyUse {
    std::int64_t variantId = 0;
    std::int64_t qtyMilli = 0;
};

// The first in-stock serial of the variant with that key in the warehouse, or none.
Result<std::optional<std::int64_t>> serial_in_stock(db::Db& db, std::int64_t variant_id, const std::string& serial_key,
                                                    std::int64_t warehouse_id);
Result<void> insert_invoice_item_lot(db::Db& db, const std::string& uuid, std::int64_t invoice_item_id,
                                     std::optional<std::int64_t> batch_id, std::optional<std::int64_t> serial_id,
                                     std::int64_t qty_milli, const std::string& now_text);
// By supply variant id.
Result<std::vector<PackageSupplyUse>> package_supplies(db::Db& db, std::int64_t product_id);
// A supply variant's cost per base unit; none when the variant does not exist.
Result<std::optional<std::int64_t>> supply_variant_cost_paisa(db::Db& db, std::int64_t variant_id);
// The serial ids of the line's lots in the order they were written.
Result<std::vector<std::int64_t>> invoice_line_serial_ids(db::Db& db, std::int64_t invoice_item_id);

}  // namespace tdm::repo
