/*
 * Appends signed loyalty bookings and answers sums over them. A booking takes two steps:
 * insert_loyalty_booking writes the row, then recompute_loyalty_points_balance brings the
 * account's cached balance into line, and nothing here links the two, so the caller must run both.
 * The sums per customer and per invoice read the bookings themselves, not the cached balance, so
 * they are right even between those steps.
 */
#include "db/repo/customers/loyalty_ledger.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {
namespace {

constexpr const char* kInsertBooking =
    "INSERT INTO loyalty_transactions "
    "(account_id, invoice_id, kind, points, value_paisa, expires_on, note, at, user_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
// Sums anew instead of adding a difference, so running it twice gives the same balance. Bookings
// of 100, -30 and 5 give 75; an account with no bookings gets 0 through COALESCE, not NULL.
constexpr const char* kRecomputeBalance =
    "UPDATE loyalty_accounts SET points_balance = "
    "(SELECT COALESCE(SUM(points), 0) FROM loyalty_transactions WHERE account_id = ?1), updated_at = ?2 "
    "WHERE id = ?1";
constexpr const char* kWholeLedger =
    "SELECT account_id, invoice_id, kind, points, expires_on FROM loyalty_transactions "
    "ORDER BY account_id, at, id";
constexpr const char* kCustomerPoints = "SELECT COALESCE(SUM(t.points), 0) FROM loyalty_transactions t "
                                        "JOIN loyalty_accounts a ON a.id = t.account_id WHERE a.customer_id = ?1";
// Counts each booking linked to the invoice with its sign: 50 earned and -50 reversed give 0, the
// same answer as for an invoice without bookings.
constexpr const char* kInvoicePoints =
    "SELECT COALESCE(SUM(points), 0) FROM loyalty_transactions WHERE invoice_id = ?1";

}  // namespace

Result<void> insert_loyalty_booking(db::Db& db, const LoyaltyBookingValues& b) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertBooking, b.accountId, b.invoiceId, b.kind, b.points, b.valuePaisa, b.expiresOn, b.note, b.at,
                  b.userId);
}

Result<void> recompute_loyalty_points_balance(db::Db& db, std::int64_t account_id, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kRecomputeBalance, account_id, at);
}

Result<std::map<std::int64_t, std::vector<LoyaltyLedgerRow>>> loyalty_ledger_by_account(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    std::map<std::int64_t, std::vector<LoyaltyLedgerRow>> accounts;
    auto stmt = TRY(db.prepare(kWholeLedger));
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        const std::int64_t account_id = r.integer();
        LoyaltyLedgerRow row;
        row.invoiceId = r.opt_integer();
        row.kind = r.text();
        row.points = r.integer();
        row.expiresOn = r.opt_text();
        TRY(r.done("loyalty_transactions"));
        // The first row of an account creates its vector, so accounts without bookings are absent
        // from the map, not present with an empty list. Appending keeps the query's order within
        // each account.
        accounts[account_id].push_back(std::move(row));
    }
    return accounts;
}

Result<std::int64_t> customer_loyalty_points_sum(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kCustomerPoints, customer_id)).value_or(0);
}

Result<std::int64_t> invoice_loyalty_points_sum(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kInvoicePoints, invoice_id)).value_or(0);
}

}  // namespace tdm::repo
