#include "db/repo/invoice/job_card_billing.h"

namespace tdm::repo {

namespace {

constexpr const char* kDeliverJobCard =
    "UPDATE job_cards SET invoice_id = ?2, status = 'delivered', updated_at = ?3 "
    "WHERE id = ?1 AND deleted_at IS NULL AND status <> 'cancelled' AND (invoice_id IS NULL OR invoice_id = ?2)";
constexpr const char* kLinkJobCard = "UPDATE invoices SET job_card_id = ?2 WHERE id = ?1";
constexpr std::string_view kJobCardBackToReady =
    "UPDATE job_cards SET invoice_id = NULL, status = 'ready', updated_at = ?2 WHERE invoice_id = ?1";

}  // namespace

Result<bool> deliver_job_card(db::Db& db, std::int64_t job_card_id, std::int64_t invoice_id,
                              const std::string& now_text) {
    TRY(db.run(kDeliverJobCard, job_card_id, invoice_id, now_text));
    return db.changes() > 0;
}

Result<void> link_invoice_to_job_card(db::Db& db, std::int64_t invoice_id, std::int64_t job_card_id) {
    return db.run(kLinkJobCard, invoice_id, job_card_id);
}

Result<void> job_card_back_to_ready(db::Db& db, std::int64_t invoice_id, const std::string& now_text) {
    return db.run(kJobCardBackToReady, invoice_id, now_text);
}

}  // namespace tdm::repo
