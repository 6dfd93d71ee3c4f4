// The serial rows stock operations read and move: adjustments, planning a sale's serial units,
// moves between warehouses and branch transfers. A serial is found by its key (ASCII letters and
// digits, upper-cased), unique per variant; rows are never deleted.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct SerialState {
    std::int64_t id = 0;
    std::string status;  // "in_stock", "sold", "returned", "written_off" or "transferred"
    std::optional<std::int64_t> warehouse_id;
};

Result<std::optional<SerialState>> find_variant_serial(db::Db& db, std::int64_t variant_id,
                                                       const std::string& serial_key);

struct SerialStatus {
    std::int64_t id = 0;
    std::string status;
};
// The variant's serial with the key and its status, whatever its warehouse.
Result<std::optional<SerialStatus>> find_variant_serial_status(db::Db& db, std::int64_t variant_id,
                                                               const std::string& serial_key);

// The variant's serial with the key when it is in stock in the warehouse.
Result<std::optional<std::int64_t>> serial_in_stock_at(db::Db& db, std::int64_t variant_id,
                                                       const std::string& serial_key, std::int64_t warehouse_id);

// The serial as entered; a missing one is a database fault.
Result<std::string> load_serial_text(db::Db& db, std::int64_t serial_id);

// A new serial in stock at the warehouse; answers its id.
Result<std::int64_t> insert_serial_in_stock(db::Db& db, const std::string& uuid, std::int64_t variant_id,
                                            const std::string& serial, const std::string& serial_key,
                                            std::int64_t warehouse_id, const std::string& at);

// Moves the serial to the warehouse; its status stays as it was.
Result<void> move_serial_to_warehouse(db::Db& db, std::int64_t serial_id, std::int64_t warehouse_id,
                                      const std::string& at);

// The serial's status; none for no such row.
Result<std::optional<std::string>> serial_status(db::Db& db, std::int64_t serial_id);
// The serials the invoice's lines sold, each once, in id order.
Result<std::vector<std::int64_t>> serials_of_invoice(db::Db& db, std::int64_t invoice_id);
// The serials the order's items brought in, in id order.
Result<std::vector<std::int64_t>> serials_of_order(db::Db& db, std::int64_t po_id);

enum class SaleLink { keep, set, clear };
// A serial's new status with what goes with it; a field left empty keeps the stored value.
struct SerialStatusWrite {
    std::string status;
    std::optional<std::int64_t> warehouseId;
    std::optional<std::int64_t> purchaseOrderItemId;
    SaleLink sale = SaleLink::keep;
    std::optional<std::int64_t> invoiceItemId;  // with SaleLink::set
    std::string at;
};
// The one writer of a serial's status (services/stock/serial_status.h holds the allowed moves).
Result<void> write_serial_status(db::Db& db, std::int64_t serial_id, const SerialStatusWrite& change);

}  // namespace tdm::repo
