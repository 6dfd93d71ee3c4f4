// Sales records: pos_context, visit_summary, repeat_last, invoice_draft, get_invoice,
// list_invoices, verify_invoice_code.
#include "commands/sales_records.h"

#include <algorithm>

#include "core/page.h"
#include "db/repo/invoice/sales_records_drafts.h"
#include "db/repo/invoice/sales_records_visits.h"
#include "services/business_day.h"
#include "services/customer_balance.h"
#include "services/invoice/receipt.h"
#include "services/invoice/view.h"
#include "util/text.h"

namespace tdm::commands::sales_records {

namespace {

Permissions owner_permissions() {
    Permissions all;
    for (bool* flag : {&all.canAddInventory, &all.canEditInvoice, &all.canDeleteInvoice, &all.canDeleteSupplier,
                       &all.canSeeAnalytics, &all.canSeeExpenses, &all.canSeeReports, &all.canEditExpense,
                       &all.canDeleteExpense, &all.canDownloadProducts, &all.canDownloadSales,
                       &all.canDownloadPurchases, &all.showDashboardGraphs, &all.showDashboardStats}) {
        *flag = true;
    }
    all.maxDiscountKind = DiscountLimitKind::none;
    all.maxDiscountValue = 0;
    return all;
}

template <typename T>
std::vector<T> only_active(std::vector<T> rows) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const T& row) { return !row.isActive; }), rows.end());
    return rows;
}

repo::PartySummary party_of(const repo::CustomerDetail& customer, std::int64_t balance_paisa) {
    const auto& d = customer.data;
    return {customer.id, d.name, d.companyName, d.phone, d.address, d.cnic, d.ntn, d.gstNumber, balance_paisa};
}

// An optional "+" or "-", then at least one digit and nothing else, within 64 bits.
std::optional<std::int64_t> parse_signed_total(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    __int128 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > static_cast<__int128>(INT64_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT64_MAX || value < INT64_MIN) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

}  // namespace

Result<PosContext> pos_context(AppState& state, const Caller& caller) {
    const auto& user = caller.user;
    auto conn = state.lock_db();
    PosContext context;
    context.settings = TRY(repo::load_invoice_settings(*conn));
    context.today = TRY(business_date(*conn, caller.now));
    context.additionalTextCaption = context.settings.additionalTextCaption;
    context.gstRateBp = context.settings.gstRateBp;
    context.paymentTypes = only_active(TRY(repo::load_payment_types(*conn)));
    context.freeServices = only_active(TRY(repo::list_free_service_rows(*conn)));
    context.staff = TRY(repo::list_staff_rows(*conn, false));
    context.permissions = user.role == Role::admin ? owner_permissions() : TRY(repo::load_permissions(*conn, user.id));
    return context;
}

Result<VisitSummary> visit_summary(AppState& state, const Caller& caller, std::int64_t customerId,
                                   std::optional<std::int64_t> vehicleId) {
    auto conn = state.lock_db();
    auto customer = TRY(repo::load_customer_detail(*conn, customerId));
    VisitSummary summary;
    summary.vehicles = customer.vehicles;
    for (const auto& vehicle : customer.vehicles) {
        if (vehicleId && vehicle.id == *vehicleId) summary.vehicle = vehicle;
    }
    if (auto last = TRY(repo::last_invoice_id(*conn, vehicleId, customerId))) {
        auto row = TRY(repo::load_invoice_row(*conn, *last));
        summary.lastInvoiceNo = row.invoiceNo;
        summary.lastVisitDate = row.businessDate;
        summary.lastTotalPaisa = row.totalPaisa;
    }
    if (vehicleId) summary.lastOil = TRY(repo::last_oil_name(*conn, *vehicleId));
    summary.customer = party_of(customer, TRY(balance::customer_balance(*conn, customerId)));
    std::string today = TRY(business_date(*conn, caller.now));
    summary.memberships = TRY(repo::list_usable_memberships(*conn, customerId, today));
    if (vehicleId) summary.tyres = TRY(repo::list_fitted_tyres(*conn, *vehicleId));
    return summary;
}

Result<std::vector<invoice::DraftLine>> repeat_last(AppState& state, std::optional<std::int64_t> vehicleId,
                                                    std::optional<std::int64_t> customerId) {
    auto conn = state.lock_db();
    auto last = TRY(repo::last_invoice_id(*conn, vehicleId, customerId));
    if (!last) return std::vector<invoice::DraftLine>{};
    return repo::repeatable_lines(TRY(repo::load_invoice_items(*conn, *last)));
}

Result<invoice::InvoiceDraft> invoice_draft(AppState& state, std::int64_t id) {
    auto conn = state.lock_db();
    return repo::draft_from_invoice(*conn, id);
}

Result<repo::InvoiceView> get_invoice(AppState& state, const Caller& caller, std::int64_t id) {
    auto view = [&]() -> Result<repo::InvoiceView> {
        auto conn = state.lock_db();
        return invoice::load_invoice_view(*conn, id);
    }();
    if (!view) return view;
    if (view->invoice.deletedAt && caller.user.role != Role::admin) return AppError::not_found();
    return view;
}

Result<Page<repo::InvoiceRow>> list_invoices(AppState& state, const Caller& caller, repo::InvoiceFilter filter) {
    bool show_deleted = filter.includeDeleted && caller.user.role == Role::admin;
    auto conn = state.lock_db();
    return repo::list_invoice_rows(*conn, filter, show_deleted);
}

Result<VerifyResult> verify_invoice_code(AppState& state, std::string code) {
    auto conn = state.lock_db();
    // Without a secret nothing can be genuine: an empty key would accept codes anyone can make.
    std::string secret = TRY(repo::read_app_meta(*conn, "receipt_secret")).value_or("");
    auto checked = invoice::check_receipt_text(secret, text::trim(code));
    if (!checked) return VerifyResult{};
    auto total = parse_signed_total(checked->totalText);
    if (!total) return VerifyResult{};
    VerifyResult result;
    result.genuine = true;
    result.invoiceNo = checked->invoiceNo;
    result.businessDate = checked->businessDate;
    result.totalPaisa = *total;
    result.matchesRecords = TRY(repo::live_invoice_matches(*conn, checked->invoiceNo, *total, checked->businessDate));
    return result;
}

}  // namespace tdm::commands::sales_records
