// Writing purchase orders: the supplier and warehouse checks, a new order with its permanent
// number, the items rewritten from checked lines, the bill picture, and the edit lock.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/purchasing/purchases.h"
#include "services/purchasing/po_lines.h"

namespace tdm::purchasing {

// None passes; an id must name a supplier that is not deleted ("errors.supplierGone").
Result<void> require_supplier(db::Db& db, std::optional<std::int64_t> supplier_id);

struct NewOrder {
    std::string status;  // "draft" or "ordered"
    std::int64_t warehouseId = 0;
    std::string businessDate;
    std::int64_t userId = 0;
    std::string now;
};
// Numbers and inserts the order row from the input's header fields and the checked lines'
// subtotal; answers its id. "errors.tooLong" for a bill number over 40 or notes over 500.
Result<std::int64_t> insert_purchase_order(db::Db& db, const PoInput& input, const std::vector<PoLineInput>& lines,
                                           const NewOrder& order);

// Rewrites the order's header from an edit; the number, order date and creation stay.
Result<void> update_purchase_order(db::Db& db, std::int64_t po_id, const PoInput& input,
                                   const std::vector<PoLineInput>& lines, const std::string& status,
                                   std::int64_t warehouse_id, std::int64_t user_id, const std::string& now);

// NotFound for a missing or deleted order; "errors.poLocked" unless it is a draft or ordered
// order with nothing received.
Result<void> require_po_editable(db::Db& db, std::int64_t po_id);

// The live order's head, for a receipt: NotFound for a missing or deleted order; "errors.poLocked"
// unless it is a draft, ordered or partly received order.
Result<repo::PoHead> require_po_receivable(db::Db& db, std::int64_t po_id);

// Deletes the order's items and writes one per checked line, numbered from 1.
Result<void> replace_po_items(db::Db& db, std::int64_t po_id, const std::vector<PoLineInput>& lines,
                              const std::string& now);

// Keeps, removes or replaces the bill picture; a new one is checked as every stored picture is
// ("errors.imageTooLarge", "errors.imageInvalid").
Result<void> save_bill_image(db::Db& db, std::int64_t po_id, const ImageChange& change);

}  // namespace tdm::purchasing
