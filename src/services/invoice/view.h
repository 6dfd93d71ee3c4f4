// An invoice as the counter, the invoices screen and the printed layouts show it.
#pragma once

#include <cstdint>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/invoices.h"

namespace tdm::invoice {

// The whole view with its receipt code. NotFound when no invoice has the id; a customer or
// vehicle row that the invoice points at but that does not exist is a Database error.
Result<repo::InvoiceView> load_invoice_view(db::Db& db, std::int64_t invoice_id);

}  // namespace tdm::invoice
