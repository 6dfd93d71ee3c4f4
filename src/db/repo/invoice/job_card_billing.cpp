/*
 * Stores a job card's id on the invoice that bills it; an invoice id without a row simply matches
 * nothing in the UPDATE.
 */
#include "db/repo/invoice/job_card_billing.h"

#include "db/contracts.h"

namespace tdm::repo {

namespace {

constexpr const char* kLinkJobCard = "UPDATE invoices SET job_card_id = ?2 WHERE id = ?1";

}  // namespace

Result<void> link_invoice_to_job_card(db::Db& db, std::int64_t invoice_id, std::int64_t job_card_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kLinkJobCard, invoice_id, job_card_id);
}

}  // namespace tdm::repo
