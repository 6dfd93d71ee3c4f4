/*
 * Guards and writes the status of serial units. A change reads the current status, checks the move
 * against it, and only then builds and writes the new state. The two bulk functions send each unit
 * of an invoice or order through that same check, so units that have moved on are passed over
 * without stopping the rest.
 */
#include "services/stock/serial_status.h"

#include "db/contracts.h"
#include "db/repo/stock/stock_serials.h"

namespace tdm::stock {

namespace {

constexpr const char* kInStock = "in_stock";

// The table of permitted starting points. A receive is refused only for a unit already in stock,
// so sold, returned, written-off and transferred units can all come back.
bool allowed(const std::string& from, SerialMove move) {
    switch (move) {
        case SerialMove::sell:
        case SerialMove::write_off:
        case SerialMove::send_to_branch:
        case SerialMove::return_to_supplier: return from == kInStock;
        case SerialMove::unsell: return from == "sold";
        case SerialMove::take_back: return true;
        case SerialMove::receive: return from != kInStock;
    }
    return false;
}

// Translates a move into the fields to write. Whatever a case does not set stays at the default of
// SerialStatusWrite; for example, a write-off names no warehouse and no sale link.
repo::SerialStatusWrite write_of(const SerialChange& change) {
    repo::SerialStatusWrite write;
    write.at = change.at;
    switch (change.move) {
        case SerialMove::sell:
            write.status = "sold";
            write.sale = repo::SaleLink::set;
            write.invoiceItemId = change.invoiceItemId;
            break;
        case SerialMove::unsell:
            write.status = kInStock;
            write.sale = repo::SaleLink::clear;
            break;
        case SerialMove::take_back:
            // The restock flag matters only here; the other moves ignore it.
            write.status = change.restock ? kInStock : "returned";
            write.warehouseId = change.warehouseId;
            write.sale = repo::SaleLink::clear;
            break;
        case SerialMove::receive:
            write.status = kInStock;
            write.warehouseId = change.warehouseId;
            write.purchaseOrderItemId = change.purchaseOrderItemId;
            // Only a receipt against an order unlinks a unit from a sale it once had.
            if (change.purchaseOrderItemId) write.sale = repo::SaleLink::clear;
            break;
        case SerialMove::write_off: write.status = "written_off"; break;
        case SerialMove::send_to_branch: write.status = "transferred"; break;
        case SerialMove::return_to_supplier: write.status = "returned"; break;
    }
    return write;
}

}  // namespace

Result<bool> change_serial_status(db::Db& db, const SerialChange& change) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto from = TRY(repo::serial_status(db, change.serialId));
    // An unknown unit and a refused move give the same false, not an error. A caller that must
    // tell them apart, or must fail, has to look at the status itself, as the branch import does.
    if (!from || !allowed(*from, change.move)) return false;
    TRY(repo::write_serial_status(db, change.serialId, write_of(change)));
    return true;
}

Result<void> unsell_serials_of_invoice(db::Db& db, std::int64_t invoice_id, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    for (const std::int64_t serial : TRY(repo::serials_of_invoice(db, invoice_id))) {
        // The answer is dropped on purpose: a unit no longer sold, such as one already taken back,
        // gives false and keeps its status.
        TRY(change_serial_status(db, {serial, SerialMove::unsell, std::nullopt, std::nullopt, std::nullopt, true, at}));
    }
    return {};
}

Result<void> return_serials_of_order(db::Db& db, std::int64_t po_id, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    for (const std::int64_t serial : TRY(repo::serials_of_order(db, po_id))) {
        // Only units still in stock can take this move, so one that was sold in the meantime stays
        // sold and the loop goes on.
        TRY(change_serial_status(db, {serial, SerialMove::return_to_supplier, std::nullopt, std::nullopt, std::nullopt,
                                      true, at}));
    }
    return {};
}

}  // namespace tdm::stock
