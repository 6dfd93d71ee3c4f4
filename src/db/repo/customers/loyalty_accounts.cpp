/*
 * Statements for a customer's loyalty account, its card number and its booking history. Each
 * function asserts the connection lock and binds its arguments by position to one of the constants
 * below. Account lookup, card reading and history start from the customer id, while the card
 * update takes the account id, so a caller resolves or creates the account first and then sets the
 * card. No function here opens a transaction or checks for a conflict before writing;
 * loyalty_card_taken is the separate question to ask before set_loyalty_card_no.
 */
#include "db/repo/customers/loyalty_accounts.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr const char* kLoyaltyAccount = "SELECT id FROM loyalty_accounts WHERE customer_id = ?1";
// ?3 fills both stamps from one bound value, so a new row starts with equal created_at and
// updated_at.
constexpr const char* kInsertLoyaltyAccount =
    "INSERT INTO loyalty_accounts (uuid, customer_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)";

constexpr const char* kCardNo = "SELECT card_no FROM loyalty_accounts WHERE customer_id = ?1";

// The left join keeps bookings that have no invoice, with a null invoice number. The six columns
// are read by position in loyalty_history, so both lists must change together.
constexpr const char* kHistory =
    "SELECT t.at, t.kind, t.points, i.invoice_no, t.expires_on, t.note FROM loyalty_transactions t "
    "JOIN loyalty_accounts a ON a.id = t.account_id LEFT JOIN invoices i ON i.id = t.invoice_id "
    "WHERE a.customer_id = ?1 ORDER BY t.at DESC, t.id DESC LIMIT ?2";

// Leaving out ?2 lets a customer save the card they already hold without a conflict.
constexpr const char* kCardTaken =
    "SELECT EXISTS(SELECT 1 FROM loyalty_accounts WHERE card_no = ?1 AND customer_id <> ?2 AND ?1 <> '')";

// The parameters follow the call in set_loyalty_card_no, not their place in the text: ?1, the
// account id, is used last, in the WHERE.
constexpr const char* kSetCardNo =
    "UPDATE loyalty_accounts SET card_no = NULLIF(?2, ''), updated_at = ?3 WHERE id = ?1";

}  // namespace

Result<std::optional<std::int64_t>> loyalty_account_of_customer(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kLoyaltyAccount, customer_id);
}

Result<std::int64_t> insert_loyalty_account(db::Db& db, const std::string& uuid, std::int64_t customer_id,
                                            const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertLoyaltyAccount, uuid, customer_id, now_text));
    return db.last_insert_id();
}

Result<std::string> loyalty_card_no(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_text(kCardNo, customer_id)).value_or("");
}

Result<std::vector<LoyaltyEntry>> loyalty_history(db::Db& db, std::int64_t customer_id, std::int64_t limit) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kHistory));
    stmt.bind_all(customer_id, limit);
    std::vector<LoyaltyEntry> entries;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        LoyaltyEntry entry;
        entry.at = r.text();
        entry.kind = r.text();
        entry.points = r.integer();
        entry.invoiceNo = r.opt_text();
        entry.expiresOn = r.opt_text();
        entry.note = r.text();
        TRY(r.done("loyalty_transactions"));
        entries.push_back(std::move(entry));
    }
    return entries;
}

Result<bool> loyalty_card_taken(db::Db& db, const std::string& card_no, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kCardTaken, card_no, customer_id)).value_or(0) != 0;
}

Result<void> set_loyalty_card_no(db::Db& db, std::int64_t account_id, const std::string& card_no,
                                 const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSetCardNo, account_id, card_no, now_text);
}

}  // namespace tdm::repo
