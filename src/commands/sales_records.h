// Sales records: pos_context, visit_summary, repeat_last, invoice_draft, get_invoice,
// list_invoices, verify_invoice_code.
//
// All of them only read: no transaction, no write gate, no audit entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/invoice_draft.h"
#include "core/page.h"
#include "core/record.h"
#include "core/result.h"
#include "db/repo/access/permissions.h"
#include "db/repo/catalog/lookups.h"
#include "db/repo/customers/customers.h"
#include "db/repo/invoice/invoices.h"
#include "db/repo/invoice/sales_records.h"
#include "db/repo/settings.h"
#include "db/repo/staff.h"
#include "services/app_state.h"

namespace tdm::commands::sales_records_commands {

// What the counter screen needs before the first line is typed.
struct PosContext {
    std::string today;
    repo::InvoiceSettings settings;
    std::string additionalTextCaption;
    std::vector<repo::PaymentType> paymentTypes;  // active only
    std::vector<repo::FreeService> freeServices;  // active only
    std::vector<repo::StaffMember> staff;         // active, not deleted, by name
    std::int64_t gstRateBp = 0;
    Permissions permissions;  // the user's own; an admin holds every flag and no discount limit
};
TDM_DOCS(PosContext, "", {"permissions", "The user's own discount limit (owners: none)."})
TDM_RECORD(PosContext, today, settings, additionalTextCaption, paymentTypes, freeServices, staff, gstRateBp,
           permissions)

// A customer's history as the counter shows it when the customer (and a vehicle) is picked.
struct VisitSummary {
    repo::PartySummary customer;           // balancePaisa worked out live, not the cached column
    std::optional<repo::Vehicle> vehicle;  // the chosen vehicle when it is one of the customer's
    std::vector<repo::Vehicle> vehicles;
    std::optional<std::string> lastInvoiceNo;  // the last three are all set or all none
    std::optional<std::string> lastVisitDate;
    std::optional<std::int64_t> lastTotalPaisa;
    std::optional<std::string> lastOil;
    std::vector<repo::MembershipRow> memberships;  // car wash: memberships that can still be used
    std::vector<repo::FittedTyre> tyres;           // tyres: what is fitted on the chosen vehicle now
};
TDM_DOCS(VisitSummary, "", {"memberships", "Car wash: the customer's memberships that can still be used."},
         {"tyres", "Tyres: what is fitted on the chosen vehicle now."})
TDM_RECORD(VisitSummary, customer, vehicle, vehicles, lastInvoiceNo, lastVisitDate, lastTotalPaisa, lastOil,
           memberships, tyres)

struct VerifyResult {
    bool genuine = false;  // made by this shop's app and not changed since
    std::optional<std::string> invoiceNo;
    std::optional<std::string> businessDate;
    std::optional<std::int64_t> totalPaisa;
    bool matchesRecords = false;  // a live invoice here has that number, date and total
};
TDM_DOCS(VerifyResult, "", {"genuine", "The code was made by this shop's app and has not been changed."},
         {"matchesRecords", "The invoice exists here with the same total and is not deleted."})
TDM_RECORD(VerifyResult, genuine, invoiceNo, businessDate, totalPaisa, matchesRecords)

Result<PosContext> pos_context(AppState& state, const Caller& caller);
// NotFound for a missing or deleted customer.
Result<VisitSummary> visit_summary(AppState& state, const Caller& caller, std::int64_t customerId,
                                   std::optional<std::int64_t> vehicleId);
// The repeatable lines of the last visit; empty when there is none.
Result<std::vector<invoice::DraftLine>> repeat_last(AppState& state, std::optional<std::int64_t> vehicleId,
                                                    std::optional<std::int64_t> customerId);
// A stored invoice reopened as a draft for editing (needs canEditInvoice).
Result<invoice::InvoiceDraft> invoice_draft(AppState& state, std::int64_t id);
// A deleted invoice is shown to an admin only (NotFound for anyone else).
Result<repo::InvoiceView> get_invoice(AppState& state, const Caller& caller, std::int64_t id);
// Deleted invoices are listed only for an admin who asks for them.
Result<Page<repo::InvoiceRow>> list_invoices(AppState& state, const Caller& caller, repo::InvoiceFilter filter);
// A text that cannot be read as a receipt code is simply not genuine.
Result<VerifyResult> verify_invoice_code(AppState& state, std::string code);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::sales_records_commands
