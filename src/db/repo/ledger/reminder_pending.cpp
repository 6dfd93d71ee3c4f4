/*
 * Reads, clears and sets the marks that say whose reminders need a rebuild, one id per row, with
 * the whole shop held as an ordinary row under id 0.
 */
#include "db/repo/ledger/reminder_pending.h"

#include "db/contracts.h"

namespace tdm::repo {

namespace {

constexpr const char* kPending = "SELECT customer_id FROM reminder_pending ORDER BY customer_id LIMIT ?1";
constexpr const char* kClearOne = "DELETE FROM reminder_pending WHERE customer_id = ?1";
constexpr const char* kClearAll = "DELETE FROM reminder_pending";
// OR IGNORE turns a mark that would break a unique key into a no-op.
constexpr const char* kMarkWholeShop = "INSERT OR IGNORE INTO reminder_pending (customer_id) VALUES (?1)";

}  // namespace

Result<std::vector<std::int64_t>> pending_reminder_customers(db::Db& db, std::int64_t limit) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kPending));
    stmt.bind_all(limit);
    std::vector<std::int64_t> ids;
    while (TRY(stmt.step())) ids.push_back(stmt.get_int(0));
    return ids;
}

Result<void> clear_pending_reminders(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_REQUIRES_LOCK(db);
    // Passing 0 removes just the whole-shop mark; only an absent customer empties the table.
    if (customer) return db.run(kClearOne, *customer);
    return db.run(kClearAll);
}

Result<void> mark_whole_shop_pending(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kMarkWholeShop, kWholeShopPending);
}

}  // namespace tdm::repo
