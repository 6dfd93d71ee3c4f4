/*
 * Records a coupon's use by an invoice and counts the uses still standing. One counting query
 * serves both the total and the per-customer limit, depending on whether a customer id is passed.
 */
#include "db/repo/invoice/coupon_redemptions.h"

#include "db/contracts.h"

namespace tdm::repo {
namespace {

constexpr const char* kInsertRedemption =
    "INSERT INTO coupon_redemptions (coupon_id, invoice_id, customer_id, discount_paisa, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";
// A null ?2 becomes -1, because comparing with NULL would drop every row and count 0. With three
// live uses, one of them by invoice 7, passing 7 answers 2, so a bill being saved again need not
// count its own use.
constexpr const char* kCouponUsage =
    "SELECT COUNT(*) FROM coupon_redemptions WHERE coupon_id = ?1 AND reversed_at IS NULL "
    "AND invoice_id <> COALESCE(?2, -1) AND (?3 IS NULL OR customer_id = ?3)";

}  // namespace

Result<void> insert_coupon_redemption(db::Db& db, std::int64_t coupon_id, std::int64_t invoice_id,
                                      std::optional<std::int64_t> customer_id, std::int64_t discount_paisa,
                                      const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertRedemption, coupon_id, invoice_id, customer_id, discount_paisa, now_text);
}

Result<std::int64_t> coupon_redemption_count(db::Db& db, std::int64_t coupon_id,
                                             std::optional<std::int64_t> except_invoice_id,
                                             std::optional<std::int64_t> customer_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kCouponUsage, coupon_id, except_invoice_id, customer_id)).value_or(0);
}

}  // namespace tdm::repo
