// A purchase order from the counter's forms to the tables: saving a draft or ordered order, goods
// received against it, and the direct stock-in that orders, receives in full and pays at once.
// Each checks the order's supplier, lines, charges and warehouse as saving does.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/purchasing/purchases.h"
#include "services/ledger/supplier_payments.h"
#include "services/purchasing/po_lines.h"
#include "services/purchasing/receiving.h"
#include "services/purchasing/supplier_paying.h"

namespace tdm::purchasing {

// Saves a new order (numbered on the business day) or rewrites an editable one, as a draft or as
// ordered, with one "save" audit entry; answers its view. "errors.supplierRequired" without a
// supplier.
Result<repo::PoView> save_order(db::Db& db, std::optional<std::int64_t> po_id, const PoInput& input, bool ordered,
                                const PaymentStamp& stamp);

// Books goods arriving against a receivable order on the open business day, then pays what `pay`
// asks against it, with one "receive" audit entry; answers the order's view.
Result<repo::PoView> receive_order(db::Db& db, std::int64_t po_id, const std::vector<ReceiveLine>& lines, bool close,
                                   const ledger::PayNow& pay, const PaymentStamp& stamp);

// Orders, receives every line in full and pays what `pay` asks, on the open business day, with one
// "stock_in" audit entry; answers the new order's view.
Result<repo::PoView> stock_in(db::Db& db, const PoInput& input, const ledger::PayNow& pay, const PaymentStamp& stamp);

}  // namespace tdm::purchasing
