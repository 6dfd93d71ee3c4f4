// The lines of a sale just saved, as the saved view shows them, made from what the save wrote
// instead of read back: a counter sale's answer then skips the lines' read. Only a line that may
// have rows in other tables (tyres fitted, a warranty, serials or batches) sends the save to read
// those rows.
//
// REQUIRES: connection locked, inside the caller's write transaction (the save's), after every row
// of the sale is written.
#pragma once

#include <cstdint>
#include <vector>

#include "core/invoice_draft.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/invoice/invoices.h"
#include "services/invoice/build.h"

namespace tdm::invoice {

// Equal field for field to repo::load_invoice_items of the new invoice: the stored values are the
// ones bound to its rows, the catalogue's (second name, code, unit codes and fraction, rack) are
// the ones the build read in the same transaction, which the save does not change.
// `item_ids` are the ids the lines got, in line order.
Result<std::vector<repo::StoredItem>> written_invoice_items(db::Db& db, std::int64_t invoice_id,
                                                            const InvoiceDraft& draft, const BuiltInvoice& built,
                                                            const std::vector<std::int64_t>& item_ids);

}  // namespace tdm::invoice
