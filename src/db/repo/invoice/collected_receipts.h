// The customer receipts a bill collects (customer_payments rows of kind "receipt" linked to the
// invoice): the earlier balance paid at the counter with the bill. Receipts are never removed,
// only marked deleted with the reason, so the ledger keeps them.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// One receipt collected with a bill (note "Collected with invoice").
struct CollectedReceipt {
    std::string uuid;
    std::int64_t customerId = 0;
    std::string businessDate;
    std::int64_t amountPaisa = 0;
    std::int64_t paymentTypeId = 0;
    std::int64_t invoiceId = 0;
};
Result<void> insert_collected_receipt(db::Db& db, const CollectedReceipt& row, const std::string& now_text,
                                      std::int64_t user_id);

// The bill's live receipts marked deleted: "invoice edited" before an edit writes them again,
// "invoice deleted" with the bill.
Result<void> drop_receipts_of_edited_invoice(db::Db& db, std::int64_t invoice_id, const std::string& now_text,
                                             std::int64_t user_id);
Result<void> delete_receipts_of_deleted_invoice(db::Db& db, std::int64_t invoice_id, const std::string& now_text,
                                                std::int64_t user_id);

}  // namespace tdm::repo
