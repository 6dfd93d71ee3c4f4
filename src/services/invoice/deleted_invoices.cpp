/*
 * Reads invoices on behalf of a role, one by id or a page by filter, and decides from that role
 * whether deleted ones may appear.
 */
#include "services/invoice/deleted_invoices.h"

#include "db/contracts.h"
#include "services/invoice/view.h"

namespace tdm::invoice {

Result<repo::InvoiceView> invoice_seen_by(db::Db& db, std::int64_t id, Role role) {
    TDM_REQUIRES_LOCK(db);
    auto view = TRY(load_invoice_view(db, id));
    if (view.invoice.deletedAt && role != Role::admin) return AppError::not_found();
    return view;
}

Result<Page<repo::InvoiceRow>> invoices_seen_by(db::Db& db, const repo::InvoiceFilter& filter, Role role) {
    TDM_REQUIRES_LOCK(db);
    // An admin has to ask for deleted rows here, while invoice_seen_by shows them without asking.
    const bool show_deleted = filter.includeDeleted && role == Role::admin;
    return repo::list_invoice_rows(db, filter, show_deleted);
}

}  // namespace tdm::invoice
