// Deleted invoices are kept and shown to an admin only: to anyone else a deleted invoice is not
// there at all.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>

#include "core/page.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/invoice/invoices.h"
#include "db/repo/invoice/sales_records.h"

namespace tdm::invoice {

// The invoice as `role` may see it: NotFound for a deleted one unless an admin asks.
Result<repo::InvoiceView> invoice_seen_by(db::Db& db, std::int64_t id, Role role);
// The page of invoices; `filter.includeDeleted` counts for an admin only.
Result<Page<repo::InvoiceRow>> invoices_seen_by(db::Db& db, const repo::InvoiceFilter& filter, Role role);

}  // namespace tdm::invoice
