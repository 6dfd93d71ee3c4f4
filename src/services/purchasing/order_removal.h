// Ending a purchase order that should not stand: cancelling one nothing was received on yet, and
// deleting one with everything it booked (stock, serials, payments, the supplier's balance).
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <string>

#include "core/instant.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/purchasing/purchases.h"

namespace tdm::purchasing {

struct RemovalStamp {
    Instant now;
    std::string at;  // instant_text(now)
    std::int64_t userId = 0;
};

// Cancels a live draft or ordered order with one "cancel" audit entry carrying `reason`; answers
// its view from before. "errors.poLocked" for any other order; NotFound for no order.
Result<repo::PoView> cancel_purchase_order(db::Db& db, std::int64_t po_id, const std::string& reason,
                                           const RemovalStamp& stamp);

// Deletes a live order: reverses its stock, returns its serials, soft-deletes it with its
// payments, recomputes the supplier's balance and writes one "delete" audit entry; answers its
// view from before. NotFound for a missing or deleted order, "errors.serialsSold" when one of its
// serials has left the order's warehouse or stock, and the closed-day refusal when its receipt or
// a live payment falls on a closed day.
Result<repo::PoView> delete_purchase_order(db::Db& db, std::int64_t po_id, const std::string& reason,
                                           const RemovalStamp& stamp);

}  // namespace tdm::purchasing
