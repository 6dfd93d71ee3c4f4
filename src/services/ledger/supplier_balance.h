// What the shop owes a supplier: the cached balance on the supplier row, recomputed from the live
// documents, and the supplier's statement with its running balance.
//
// Invariant: after every command that moves what a supplier is owed, suppliers.balance_paisa
// equals the final running balance of load_supplier_ledger. Both sum the same rows with the same
// payable expression; the cache is only ever rewritten whole, never adjusted by a difference.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/ledger/supplier_ledger.h"
#include "db/repo/purchasing/purchases.h"

namespace tdm::ledger {

struct SupplierLedger {
    std::int64_t supplierId = 0;
    std::string name;
    std::vector<repo::LedgerEntry> entries;
    std::int64_t balancePaisa = 0;
    std::vector<repo::SupplierPaymentRow> payments;
};
TDM_RECORD(SupplierLedger, supplierId, name, entries, balancePaisa, payments)

// Recomputes and stores the balance (stamped `now`); answers it. An unknown id changes no row.
// REQUIRES: inside the caller's write transaction.
Result<std::int64_t> update_supplier_balance(db::Db& db, std::int64_t supplier_id, const std::string& now);

// The statement of any supplier row, deleted or not; NotFound for no such supplier.
Result<SupplierLedger> load_supplier_ledger(db::Db& db, std::int64_t supplier_id);

}  // namespace tdm::ledger
