/*
 * Runs the SQL that sells memberships on a bill, takes washes from them and undoes both. Inserting
 * or reversing usage rows leaves the count and status on the membership untouched, so
 * refresh_membership_washes has to follow for each membership concerned. Undoing a bill's sales
 * depends on order: usage rows are found through the memberships rows and must go first.
 */
#include "db/repo/invoice/memberships.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr const char* kMembershipPlan =
    "SELECT membership_kind, membership_washes, membership_days FROM products WHERE id = ?1";
constexpr const char* kInsertMembership =
    "INSERT INTO memberships (uuid, customer_id, vehicle_id, plan_product_id, kind, washes_total, starts_on, "
    "ends_on, invoice_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10)";
constexpr const char* kInsertUsage =
    "INSERT INTO membership_usage (membership_id, invoice_id, invoice_item_id, used_on, count) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";
// The sum without GROUP BY yields one row even when no live usage is left, so the count then drops
// to 0 instead of keeping its old value. With washes_total 10, live rows of 4 and 6 give 10 and
// 'used_up'; reversing the 6 gives 4 and 'active' again. A null washes_total counts as 0, and
// kinds other than 'count' never become 'used_up' here.
constexpr const char* kRefreshMembership =
    "UPDATE memberships SET washes_used = u.used, "
    "status = CASE WHEN status = 'cancelled' THEN status "
    "WHEN kind = 'count' AND u.used >= COALESCE(washes_total, 0) THEN 'used_up' ELSE 'active' END, "
    "updated_at = ?2 "
    "FROM (SELECT COALESCE(SUM(count), 0) AS used FROM membership_usage "
    "WHERE membership_id = ?1 AND reversed_at IS NULL) AS u WHERE memberships.id = ?1";

// Reversed rows match too, so the list is the same before and after the reversal; DISTINCT covers
// several lines using one membership.
constexpr std::string_view kMembershipsUsed =
    "SELECT DISTINCT membership_id FROM membership_usage WHERE invoice_id = ?1 ORDER BY membership_id";
// Clearing invoice_item_id frees the bill's lines from these rows, while invoice_id stays so the
// affected memberships can still be found and refreshed.
constexpr std::string_view kReverseUsage =
    "UPDATE membership_usage SET reversed_at = COALESCE(reversed_at, ?2), invoice_item_id = NULL "
    "WHERE invoice_id = ?1";
// Usage by the selling bill itself counts as well until it is reversed.
constexpr std::string_view kSoldMembershipUsedElsewhere =
    "SELECT EXISTS(SELECT 1 FROM membership_usage WHERE reversed_at IS NULL "
    "AND membership_id IN (SELECT id FROM memberships WHERE invoice_id = ?1))";
// Takes reversed rows too, and needs the memberships rows still in place: once they are gone the
// subquery is empty and nothing is deleted.
constexpr std::string_view kDeleteSoldUsage =
    "DELETE FROM membership_usage WHERE membership_id IN (SELECT id FROM memberships WHERE invoice_id = ?1)";
constexpr std::string_view kDeleteSoldMemberships = "DELETE FROM memberships WHERE invoice_id = ?1";

}  // namespace

Result<SoldMembershipPlan> load_membership_plan(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kMembershipPlan));
    s.bind_all(product_id);
    if (!TRY(s.step())) return AppError::database("membership plan product missing");
    db::RowReader r(s);
    SoldMembershipPlan plan;
    plan.kind = r.opt_text();
    plan.washes = r.opt_integer();
    plan.days = r.opt_integer();
    TRY(r.done("membership plan"));
    return plan;
}

Result<void> insert_membership(db::Db& db, const NewMembership& row, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertMembership, row.uuid, row.customerId, row.vehicleId, row.planProductId, row.kind,
                  row.washesTotal, row.startsOn, row.endsOn, row.invoiceId, now_text);
}

Result<void> insert_membership_usage(db::Db& db, std::int64_t membership_id, std::int64_t invoice_id,
                                     std::int64_t invoice_item_id, const std::string& used_on, std::int64_t count) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertUsage, membership_id, invoice_id, invoice_item_id, used_on, count);
}

Result<void> refresh_membership_washes(db::Db& db, std::int64_t membership_id, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kRefreshMembership, membership_id, now_text);
}

Result<std::vector<std::int64_t>> memberships_used_on_invoice(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kMembershipsUsed));
    s.bind_all(invoice_id);
    return db::integer_column(s, "memberships used on invoice");
}

Result<void> reverse_membership_usage_of_invoice(db::Db& db, std::int64_t invoice_id, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kReverseUsage, invoice_id, now_text);
}

Result<bool> sold_membership_has_live_usage(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kSoldMembershipUsedElsewhere, invoice_id)).value_or(0) != 0;
}

Result<void> delete_usage_of_memberships_sold_on(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kDeleteSoldUsage, invoice_id);
}

Result<void> delete_memberships_sold_on(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kDeleteSoldMemberships, invoice_id);
}

}  // namespace tdm::repo
