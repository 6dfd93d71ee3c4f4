#include "db/repo/customers/loyalty_accounts.h"

namespace tdm::repo {

namespace {

constexpr const char* kCardNo = "SELECT card_no FROM loyalty_accounts WHERE customer_id = ?1";

constexpr const char* kHistory =
    "SELECT t.at, t.kind, t.points, i.invoice_no, t.expires_on, t.note FROM loyalty_transactions t "
    "JOIN loyalty_accounts a ON a.id = t.account_id LEFT JOIN invoices i ON i.id = t.invoice_id "
    "WHERE a.customer_id = ?1 ORDER BY t.at DESC, t.id DESC LIMIT ?2";

constexpr const char* kCardTaken =
    "SELECT EXISTS(SELECT 1 FROM loyalty_accounts WHERE card_no = ?1 AND customer_id <> ?2 AND ?1 <> '')";

constexpr const char* kSetCardNo =
    "UPDATE loyalty_accounts SET card_no = NULLIF(?2, ''), updated_at = ?3 WHERE id = ?1";

}  // namespace

Result<std::string> loyalty_card_no(db::Db& db, std::int64_t customer_id) {
    return TRY(db.query_text(kCardNo, customer_id)).value_or("");
}

Result<std::vector<LoyaltyEntry>> loyalty_history(db::Db& db, std::int64_t customer_id, std::int64_t limit) {
    auto stmt = TRY(db.prepare(kHistory));
    stmt.bind_all(customer_id, limit);
    std::vector<LoyaltyEntry> entries;
    while (TRY(stmt.step())) {
        entries.push_back({stmt.get_text(0), stmt.get_text(1), stmt.get_int(2), stmt.get_opt_text(3),
                           stmt.get_opt_text(4), stmt.get_text(5)});
    }
    return entries;
}

Result<bool> loyalty_card_taken(db::Db& db, const std::string& card_no, std::int64_t customer_id) {
    return TRY(db.query_int(kCardTaken, card_no, customer_id)).value_or(0) != 0;
}

Result<void> set_loyalty_card_no(db::Db& db, std::int64_t account_id, const std::string& card_no,
                                 const std::string& now_text) {
    return db.run(kSetCardNo, account_id, card_no, now_text);
}

}  // namespace tdm::repo
