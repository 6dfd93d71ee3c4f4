// Sales records: pos_context, visit_summary, repeat_last, invoice_draft, get_invoice,
// list_invoices, verify_invoice_code.
#include "commands/sales_records.h"

#include <algorithm>

#include "commands/command.h"
#include "core/page.h"
#include "core/text_checks.h"
#include "db/repo/invoice/sales_records_drafts.h"
#include "db/repo/invoice/sales_records_visits.h"
#include "services/business_day.h"
#include "services/customers/customer_balance.h"
#include "services/invoice/counter_permissions.h"
#include "services/invoice/deleted_invoices.h"
#include "services/invoice/receipt.h"
#include "services/invoice/repeat_visit.h"

namespace tdm::commands::sales_records_commands {

namespace {

// Takes the list by value, so the caller's temporary is filtered in place and handed back.
// remove_if moves the kept rows forward in their original order and erase cuts off the tail:
// active, inactive, active becomes the first and third row. An empty list stays empty.
template <typename T>
std::vector<T> only_active(std::vector<T> rows) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const T& row) { return !row.isActive; }), rows.end());
    return rows;
}

// The balance is a separate argument because the caller works it out; nothing here reads a balance
// from the customer record. The values are matched by position, so neighbours of the same type
// could be swapped without a compile error.
repo::PartySummary party_of(const repo::CustomerDetail& customer, std::int64_t balance_paisa) {
    const auto& d = customer.data;
    return {customer.id, d.name, d.companyName, d.phone, d.address, d.cnic, d.ntn, d.gstNumber, balance_paisa};
}

}  // namespace

Result<PosContext> pos_context(AppState& state, const Caller& caller) {
    auto conn = state.lock_db();
    PosContext context;
    // Read first, because the caption and the GST rate below are copied out of it. Both reach the
    // page twice, inside settings and as fields of their own, and must come from the same load.
    context.settings = TRY(repo::load_invoice_settings(*conn));
    context.today = TRY(business_date(*conn, caller.now));
    context.additionalTextCaption = context.settings.additionalTextCaption;
    context.gstRateBp = context.settings.gstRateBp;
    context.paymentTypes = only_active(TRY(repo::list_payment_types(*conn)));
    context.freeServices = only_active(TRY(repo::list_free_services(*conn)));
    context.staff = TRY(repo::list_staff_rows(*conn, false));
    context.permissions = TRY(invoice::counter_permissions(*conn, caller.user));
    return context;
}

Result<VisitSummary> visit_summary(AppState& state, const Caller& caller, std::int64_t customerId,
                                   std::optional<std::int64_t> vehicleId) {
    auto conn = state.lock_db();
    // Loaded before any history, so an id that fails here ends the command at once. The same
    // record later supplies the vehicles and the party details.
    auto customer = TRY(repo::load_customer_detail(*conn, customerId));
    VisitSummary summary;
    // Copied rather than moved, because the loop below still walks customer.vehicles.
    summary.vehicles = customer.vehicles;
    for (const auto& vehicle : customer.vehicles) {
        if (vehicleId && vehicle.id == *vehicleId) summary.vehicle = vehicle;
    }
    // Having no earlier invoice is a normal answer, not an error: the optional is empty and the
    // three last-visit fields stay unset.
    if (auto last = TRY(repo::last_invoice_id(*conn, vehicleId, customerId))) {
        auto row = TRY(repo::load_invoice_row(*conn, *last));
        summary.lastInvoiceNo = row.invoiceNo;
        summary.lastVisitDate = row.businessDate;
        summary.lastTotalPaisa = row.totalPaisa;
    }
    // Oil and tyres belong to a vehicle, so without one lastOil stays unset and tyres stays empty.
    if (vehicleId) summary.lastOil = TRY(repo::last_oil_name(*conn, *vehicleId));
    summary.customer = party_of(customer, TRY(balance::customer_balance(*conn, customerId)));
    // Whether a membership can still be used is judged on the shop's business date for caller.now.
    std::string today = TRY(business_date(*conn, caller.now));
    summary.memberships = TRY(repo::list_usable_memberships(*conn, customerId, today));
    if (vehicleId) summary.tyres = TRY(repo::list_fitted_tyres(*conn, *vehicleId));
    return summary;
}

// The vehicle comes before the customer here, the reverse of visit_summary. Both are optional
// integers, so swapped arguments would still compile.
Result<std::vector<invoice::DraftLine>> repeat_last(AppState& state, std::optional<std::int64_t> vehicleId,
                                                    std::optional<std::int64_t> customerId) {
    auto conn = state.lock_db();
    return invoice::repeat_last_visit(*conn, vehicleId, customerId);
}

Result<invoice::InvoiceDraft> invoice_draft(AppState& state, std::int64_t id) {
    auto conn = state.lock_db();
    return repo::draft_from_invoice(*conn, id);
}

Result<repo::InvoiceView> get_invoice(AppState& state, const Caller& caller, std::int64_t id) {
    auto conn = state.lock_db();
    return invoice::invoice_seen_by(*conn, id, caller.user.role);
}

Result<Page<repo::InvoiceRow>> list_invoices(AppState& state, const Caller& caller, repo::InvoiceFilter filter) {
    // Checked before the lock, so a refused search text never waits for the connection.
    TRY(require_search_text(filter.q));
    auto conn = state.lock_db();
    return invoice::invoices_seen_by(*conn, filter, caller.user.role);
}

Result<VerifyResult> verify_invoice_code(AppState& state, std::string code) {
    auto conn = state.lock_db();
    const auto receipt = TRY(invoice::verify_receipt(*conn, code));
    // An empty receipt gives the default answer, with both flags false and no invoice details. A
    // receipt that is found sets genuine, while matchesRecords is copied separately, so a genuine
    // code can still fail to match.
    if (!receipt) return VerifyResult{};
    VerifyResult result;
    result.genuine = true;
    result.invoiceNo = receipt->invoiceNo;
    result.businessDate = receipt->businessDate;
    result.totalPaisa = receipt->totalPaisa;
    result.matchesRecords = receipt->matchesRecords;
    return result;
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // The listed names follow each function's parameters after state and caller, in the same
    // order. Only invoice_draft asks for a permission, since it opens an invoice for editing; the
    // other entries need just a session.
    return {
        bind_command<&pos_context>("pos_context", kSession).reads(),
        bind_command<&visit_summary>("visit_summary", kSession, {"customerId", "vehicleId"}).reads(),
        bind_command<&get_invoice>("get_invoice", kSession, {"id"}).reads(),
        bind_command<&list_invoices>("list_invoices", kSession, {"filter"}).reads(),
        bind_command<&repeat_last>("repeat_last", kSession, {"vehicleId", "customerId"}).reads(),
        bind_command<&invoice_draft>("invoice_draft", needs(access::Permission::canEditInvoice), {"id"}).reads(),
        bind_command<&verify_invoice_code>("verify_invoice_code", kSession, {"code"}).reads(),
    };
}

}  // namespace tdm::commands::sales_records_commands
