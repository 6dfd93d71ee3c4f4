/*
 * Puts purchase orders, stock-in, supplier payments and supplier returns behind named commands,
 * leaving the rules themselves to the purchasing and ledger services. A read locks the connection
 * and answers from it. A write hands run_write a lambda, which makes the change through w.db and,
 * where the service does not answer directly, loads the result through the same w.db so that it
 * shows the change. Where a reason is needed, it is checked before run_write starts. The table in
 * bindings ties each function to its command name, permission, argument names and the cached
 * families it makes stale.
 */
#include "commands/purchases.h"

#include <algorithm>

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "services/business_day.h"
#include "services/modules.h"
#include "services/purchasing/order_removal.h"
#include "services/purchasing/order_saving.h"
#include "services/purchasing/supplier_paying.h"
#include "util/text.h"

namespace tdm::commands::purchases_commands {

namespace {

// Page size when the filter names no limit; list_query clamps a given limit to 1 through
// kLargestPage.
constexpr std::int64_t kDefaultPage = 100;
constexpr std::int64_t kLargestPage = 500;

// Takes both times and the user from the write scope, so a service stamps its rows with the moment
// of the running write. A scope without a user id gives user 0. The commands that build their
// stamp in place use caller.user.id instead.
purchasing::PaymentStamp stamp_of(const WriteScope& w) { return {w.now, w.at, w.user_id.value_or(0)}; }

// Turns the screen's filter into the query the repo runs. A date that clean_optional_date rejects
// ends here as an error, before any rows are read.
Result<repo::PoListQuery> list_query(const repo::PoFilter& f) {
    repo::PoListQuery q;
    q.includeDeleted = f.includeDeleted;
    q.supplierId = f.supplierId;
    q.status = f.status;
    q.dateFrom = TRY(purchasing::clean_optional_date(f.dateFrom));
    q.dateTo = TRY(purchasing::clean_optional_date(f.dateTo));
    // A search text of blanks alone sets no pattern, so it does not narrow the list.
    if (!text::trim(f.q).empty()) q.qPattern = escape_like(f.q);
    // No limit gives 100, a limit of 0 becomes 1, and 1000 becomes 500.
    q.limit = f.limit ? std::clamp<std::int64_t>(*f.limit, 1, kLargestPage) : kDefaultPage;
    // A missing, zero or negative offset starts at the first row; an offset of 200 is used as it
    // is.
    q.offset = f.offset && *f.offset > 0 ? *f.offset : 0;
    return q;
}

}  // namespace

Result<repo::PoView> save_purchase_order(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                         purchasing::PoInput input, bool ordered) {
    // Passing the module makes run_write hold this command to the purchase-orders switch; stock_in
    // passes none and so works without it. The lambda captures by reference, which holds because
    // run_write has finished with it before this function returns.
    return run_write(state, caller, Module::purchase_orders, [&](WriteScope& w) -> Result<repo::PoView> {
        return purchasing::save_order(w.db, id, input, ordered, stamp_of(w));
    });
}

Result<repo::PoView> get_purchase_order(AppState& state, std::int64_t id) {
    auto conn = state.lock_db();
    return repo::load_po_view(*conn, id);
}

// The search text is checked before the connection is locked, the dates afterwards in list_query;
// either failure returns without running the list query.
Result<Page<repo::PoRow>> list_purchase_orders(AppState& state, repo::PoFilter filter) {
    TRY(require_search_text(filter.q));
    auto conn = state.lock_db();
    const auto query = TRY(list_query(filter));
    return repo::list_po_rows(*conn, query);
}

Result<repo::PoView> receive_purchase_order(AppState& state, const Caller& caller, std::int64_t id,
                                            ReceiveInput input) {
    return run_write(state, caller, Module::purchase_orders, [&](WriteScope& w) -> Result<repo::PoView> {
        // The order lines, the close flag and the payment go to the service in one call, so goods
        // and money are booked in the same write and fail together.
        return purchasing::receive_order(w.db, id, input.lines, input.close, input.pay, stamp_of(w));
    });
}

Result<repo::PoView> stock_in(AppState& state, const Caller& caller, purchasing::PoInput input, ledger::PayNow pay) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::PoView> {
        return purchasing::stock_in(w.db, input, pay, stamp_of(w));
    });
}

Result<repo::PoView> cancel_purchase_order(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    // The checked text in `why` is what the service receives, not the raw argument.
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::PoView> {
        TRY(purchasing::cancel_purchase_order(w.db, id, why, {w.now, w.at, caller.user.id}));
        // Loaded after the cancel and through w.db, so the answer shows the order as cancelled.
        return repo::load_po_view(w.db, id);
    });
}

// Answers an empty Unit, because after the delete there is no order left to load a view of.
Result<wire::Unit> delete_purchase(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        TRY(purchasing::delete_purchase_order(w.db, id, why, {w.now, w.at, caller.user.id}));
        return wire::Unit{};
    });
}

Result<ledger::SupplierLedger> supplier_ledger(AppState& state, std::int64_t supplierId) {
    auto conn = state.lock_db();
    return ledger::load_supplier_ledger(*conn, supplierId);
}

// The payment may name an order through poId or leave it empty. The ledger is loaded only once the
// payment is booked, so the answer already counts it; a refused payment returns its error and no
// ledger.
Result<ledger::SupplierLedger> pay_supplier(AppState& state, const Caller& caller, SupplierPaymentInput input) {
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::SupplierLedger> {
        TRY(purchasing::pay_supplier(w.db, {input.supplierId, input.poId, input.pay, input.note},
                                     {w.now, w.at, caller.user.id}));
        return ledger::load_supplier_ledger(w.db, input.supplierId);
    });
}

Result<ledger::SupplierLedger> delete_supplier_payment(AppState& state, const Caller& caller, std::int64_t id,
                                                       std::string reason) {
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<ledger::SupplierLedger> {
        // `id` names the payment, not the supplier. The service answers the payment it deleted,
        // and its supplierId is the only way here to know whose ledger to load.
        const auto payment = TRY(purchasing::delete_supplier_payment(w.db, id, why, {w.now, w.at, caller.user.id}));
        return ledger::load_supplier_ledger(w.db, payment.supplierId);
    });
}

Result<repo::SupplierReturnView> return_to_supplier(AppState& state, const Caller& caller,
                                                    purchasing::SupplierReturnInput input) {
    const std::string why = TRY(require_reason(input.reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::SupplierReturnView> {
        // The business day is worked out inside the write from w.now, the same moment the write
        // runs under. If it cannot be determined, nothing is booked.
        const std::string day = TRY(business_date(w.db, w.now));
        return purchasing::book_supplier_return(w.db, input, {why, caller.user.id, w.at, day});
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // The names in braces stand for the parameters after state and caller, in the same order, so a
    // changed signature needs its list changed too. Every entry asks for canAddInventory, the
    // reads included. Payment commands make the supplier_payment families stale; the other writes,
    // returns to a supplier among them, use the purchase families.
    return {
        bind_command<&stock_in>("stock_in", needs(access::Permission::canAddInventory), {"input", "pay"})
            .writing(stale::purchase()),
        bind_command<&save_purchase_order>("save_purchase_order", needs(access::Permission::canAddInventory),
                                           {"id", "input", "ordered"})
            .writing(stale::purchase()),
        bind_command<&receive_purchase_order>("receive_purchase_order", needs(access::Permission::canAddInventory),
                                              {"id", "input"})
            .writing(stale::purchase()),
        bind_command<&cancel_purchase_order>("cancel_purchase_order", needs(access::Permission::canAddInventory),
                                             {"id", "reason"})
            .writing(stale::purchase()),
        bind_command<&delete_purchase>("delete_purchase", needs(access::Permission::canAddInventory), {"id", "reason"})
            .writing(stale::purchase()),
        bind_command<&get_purchase_order>("get_purchase_order", needs(access::Permission::canAddInventory), {"id"})
            .reads(),
        bind_command<&list_purchase_orders>("list_purchase_orders", needs(access::Permission::canAddInventory),
                                            {"filter"})
            .reads(),
        bind_command<&pay_supplier>("pay_supplier", needs(access::Permission::canAddInventory), {"input"})
            .writing(stale::supplier_payment()),
        bind_command<&delete_supplier_payment>("delete_supplier_payment", needs(access::Permission::canAddInventory),
                                               {"id", "reason"})
            .writing(stale::supplier_payment()),
        bind_command<&supplier_ledger>("supplier_ledger", needs(access::Permission::canAddInventory), {"supplierId"})
            .reads(),
        bind_command<&return_to_supplier>("return_to_supplier", needs(access::Permission::canAddInventory), {"input"})
            .writing(stale::purchase()),
    };
}

}  // namespace tdm::commands::purchases_commands
