/*
 * Undoes, table by table, what a saved bill left behind, with the invoice id as the only link.
 * Order matters in two places. loyalty_accounts_of_invoice has to be read before
 * delete_loyalty_entries_of_invoice, since the accounts are found through those entries. The
 * warranty and lot statements find their rows through invoice_items, so the bill's lines must
 * still exist when they run.
 */
#include "db/repo/invoice/invoice_reversal_writes.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kReverseCoupon =
    "UPDATE coupon_redemptions SET reversed_at = ?2 WHERE invoice_id = ?1 AND reversed_at IS NULL";
// DISTINCT lists an account once, however many entries the bill has on it.
constexpr std::string_view kLoyaltyAccounts =
    "SELECT DISTINCT account_id FROM loyalty_transactions WHERE invoice_id = ?1 ORDER BY account_id";
constexpr std::string_view kDeleteLoyalty = "DELETE FROM loyalty_transactions WHERE invoice_id = ?1";
// There is no status test: warranties of every status become 'void', and one already void gets a
// new updated_at.
constexpr std::string_view kVoidWarranties =
    "UPDATE warranties SET status = 'void', updated_at = ?2 "
    "WHERE invoice_item_id IN (SELECT id FROM invoice_items WHERE invoice_id = ?1)";
constexpr std::string_view kDeleteWarranties =
    "DELETE FROM warranties WHERE invoice_item_id IN (SELECT id FROM invoice_items WHERE invoice_id = ?1)";
// Removes the lot rows together with their returned_milli, so anything needed from them must be
// read first.
constexpr std::string_view kDropLots =
    "DELETE FROM invoice_item_lots WHERE invoice_item_id IN (SELECT id FROM invoice_items WHERE invoice_id = ?1)";

}  // namespace

Result<void> reverse_coupon_redemptions(db::Db& db, std::int64_t invoice_id, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kReverseCoupon, invoice_id, now_text);
}

Result<std::vector<std::int64_t>> loyalty_accounts_of_invoice(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto s = TRY(db.prepare(kLoyaltyAccounts));
    s.bind_all(invoice_id);
    return db::integer_column(s, "loyalty accounts of invoice");
}

Result<void> delete_loyalty_entries_of_invoice(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kDeleteLoyalty, invoice_id);
}

Result<void> void_warranties_of_invoice(db::Db& db, std::int64_t invoice_id, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kVoidWarranties, invoice_id, now_text);
}

Result<void> delete_warranties_of_invoice(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_WRITE_TX(db);
    return db.run(kDeleteWarranties, invoice_id);
}

Result<void> delete_lots_of_invoice(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kDropLots, invoice_id);
}

}  // namespace tdm::repo
