// Purchasing and supplier accounts: purchase orders from draft to received, direct stock-in,
// cancelling and deleting purchases, payments to suppliers, the supplier's ledger, and debit
// notes for goods sent back.
//
// Every command that writes an order answers its PoView loaded inside its own transaction; the
// payment commands answer the supplier's ledger. After each command the supplier's cached
// balance equals its ledger's balance (services/ledger/supplier_balance.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/page.h"
#include "core/record.h"
#include "core/result.h"
#include "core/wire.h"
#include "db/repo/purchasing/purchases.h"
#include "db/repo/purchasing/purchases_returns.h"
#include "services/app_state.h"
#include "services/ledger/supplier_balance.h"
#include "services/ledger/supplier_payments.h"
#include "services/purchasing/po_lines.h"
#include "services/purchasing/receiving.h"
#include "services/purchasing/supplier_return.h"

namespace tdm::commands::purchases_commands {

struct ReceiveInput {
    std::vector<purchasing::ReceiveLine> lines;
    bool close = false;
    ledger::PayNow pay;
};
TDM_DOCS(ReceiveInput, "", {"close", "Nothing more will come: the order is closed as received."})
TDM_RECORD(ReceiveInput, lines, close, pay)

struct SupplierPaymentInput {
    std::int64_t supplierId = 0;
    std::optional<std::int64_t> poId;
    ledger::PayNow pay;
    std::string note;
};
TDM_RECORD(SupplierPaymentInput, supplierId, poId, pay, note)

// Creates (no id) or edits a draft or ordered order with nothing received; `ordered` chooses
// "ordered" over "draft". Needs the purchase-orders module; no closed-day check.
Result<repo::PoView> save_purchase_order(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                         purchasing::PoInput input, bool ordered);
Result<repo::PoView> get_purchase_order(AppState& state, std::int64_t id);
Result<Page<repo::PoRow>> list_purchase_orders(AppState& state, repo::PoFilter filter);
// Receives goods against a draft, ordered or partial order, optionally paying the supplier.
Result<repo::PoView> receive_purchase_order(AppState& state, const Caller& caller, std::int64_t id, ReceiveInput input);
// Creates an order and receives it in full at once; no module, no supplier needed unless paying.
Result<repo::PoView> stock_in(AppState& state, const Caller& caller, purchasing::PoInput input, ledger::PayNow pay);
Result<repo::PoView> cancel_purchase_order(AppState& state, const Caller& caller, std::int64_t id, std::string reason);
// Reverses the order's stock, returns its serials, deletes its payments and the order.
Result<wire::Unit> delete_purchase(AppState& state, const Caller& caller, std::int64_t id, std::string reason);

Result<ledger::SupplierLedger> supplier_ledger(AppState& state, std::int64_t supplierId);
Result<ledger::SupplierLedger> pay_supplier(AppState& state, const Caller& caller, SupplierPaymentInput input);
Result<ledger::SupplierLedger> delete_supplier_payment(AppState& state, const Caller& caller, std::int64_t id,
                                                       std::string reason);

Result<repo::SupplierReturnView> return_to_supplier(AppState& state, const Caller& caller,
                                                    purchasing::SupplierReturnInput input);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::purchases_commands
