// Where a serial unit's status may go. Every change of a unit's status comes through
// change_serial_status, which holds the allowed moves:
//   sell:              in_stock -> sold, linked to the invoice line;
//   unsell:            sold -> in_stock, unlinked (the bill is undone);
//   take_back:         any -> in_stock or returned, into the note's warehouse, unlinked (a return
//                      or exchange takes back what its line sold, whatever happened since);
//   receive:           anything but in_stock -> in_stock at the warehouse (a receipt, an added
//                      unit, a branch's transfer);
//   write_off, send_to_branch, return_to_supplier: in_stock -> written_off, transferred, returned.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::stock {

enum class SerialMove { sell, unsell, take_back, receive, write_off, send_to_branch, return_to_supplier };

struct SerialChange {
    std::int64_t serialId = 0;
    SerialMove move = SerialMove::sell;
    std::optional<std::int64_t> warehouseId;          // take_back and receive: where it now is
    std::optional<std::int64_t> invoiceItemId;        // sell: the line that sold it
    std::optional<std::int64_t> purchaseOrderItemId;  // receive from an order: the item it came on
    bool restock = true;                              // take_back: back in stock, else returned
    std::string at;
};

// Makes the move when the unit's status allows it; false when it does not (or no such unit),
// nothing written then.
Result<bool> change_serial_status(db::Db& db, const SerialChange& change);

// The bill is undone: every unit its lines sold that is still sold comes back in stock.
Result<void> unsell_serials_of_invoice(db::Db& db, std::int64_t invoice_id, const std::string& at);

// The order is deleted: every unit it brought in goes back to the supplier.
Result<void> return_serials_of_order(db::Db& db, std::int64_t po_id, const std::string& at);

}  // namespace tdm::stock
