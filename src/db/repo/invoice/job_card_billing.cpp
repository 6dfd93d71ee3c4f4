#include "db/repo/invoice/job_card_billing.h"

#include "util/invariant_check.h"

namespace tdm::repo {

namespace {

constexpr const char* kLinkJobCard = "UPDATE invoices SET job_card_id = ?2 WHERE id = ?1";

}  // namespace

Result<void> link_invoice_to_job_card(db::Db& db, std::int64_t invoice_id, std::int64_t job_card_id) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    TDM_ASSERT(db.in_write_transaction(), "a writer called outside its caller's write transaction");
    return db.run(kLinkJobCard, invoice_id, job_card_id);
}

}  // namespace tdm::repo
