// The coupon store: coupons, the categories a coupon is limited to, and the uses recorded by
// sales (coupon_redemptions, written by the invoice engine, read here).
//
// Invariants:
//  1. A live coupon (deleted_at NULL) holds its code_key alone (partial unique index); a deleted
//     coupon's code may be taken again.
//  2. Rows are never removed: deletion only marks the coupon; its categories and uses stay.
//  3. `used` and `discountGivenPaisa` count the uses that are not reversed.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// A coupon as the admin edits it. Days are "YYYY-MM-DD"; discountValue is paisa for "amount" and
// basis points for "percent"; an empty categoryIds means every category.
struct CouponData {
    std::string code;
    std::optional<std::int64_t> customerId;
    std::string discountKind;
    std::int64_t discountValue = 0;
    std::optional<std::int64_t> maxDiscountPaisa;
    std::int64_t minBillPaisa = 0;
    std::optional<std::string> startsOn;
    std::optional<std::string> expiresOn;
    std::optional<std::int64_t> usageLimitTotal;
    std::optional<std::int64_t> usageLimitPerCustomer;
    std::vector<std::int64_t> categoryIds;
    bool isActive = true;
};
TDM_RECORD(CouponData, code, customerId, discountKind, discountValue, maxDiscountPaisa, minBillPaisa, startsOn,
           expiresOn, usageLimitTotal, usageLimitPerCustomer, categoryIds, isActive)

// A stored coupon with its customer's name (also of a deleted customer) and its uses so far.
struct CouponView {
    std::int64_t id = 0;
    CouponData data;
    std::optional<std::string> customer;
    std::int64_t used = 0;
    std::int64_t discountGivenPaisa = 0;
    std::string createdAt;
};
TDM_RECORD(CouponView, id, data, customer, used, discountGivenPaisa, createdAt)

// The key a code is matched by at the counter: every Unicode white-space character removed, then
// full Unicode upper-casing (so "straße" and "STRASSE" meet).
std::string coupon_code_key(std::string_view code);

// A live coupon's terms as the counter applies them.
struct CouponTerms {
    std::int64_t id = 0;
    std::optional<std::int64_t> customerId;
    std::string discountKind;
    std::int64_t discountValue = 0;
    std::optional<std::int64_t> maxDiscountPaisa;
    std::int64_t minBillPaisa = 0;
    std::optional<std::string> startsOn;
    std::optional<std::string> expiresOn;
    std::optional<std::int64_t> usageLimitTotal;
    std::optional<std::int64_t> usageLimitPerCustomer;
    bool isActive = true;
};

// The live coupon with that id; NotFound when absent or deleted.
Result<CouponView> load_coupon(db::Db& db, std::int64_t id);
// Ids of live coupons, newest first, at most 500: switched-off ones only with `include_inactive`,
// and only codes matching the LIKE `pattern` unless it is "%%".
Result<std::vector<std::int64_t>> list_coupon_ids(db::Db& db, const std::string& pattern, bool include_inactive);

// The live coupon whose code_key is `key` (switched off or not), or none.
Result<std::optional<CouponTerms>> coupon_by_code_key(db::Db& db, const std::string& key);
// The categories the coupon is limited to, in no set order (empty: every category).
Result<std::vector<std::int64_t>> coupon_category_ids(db::Db& db, std::int64_t coupon_id);

Result<bool> live_category_exists(db::Db& db, std::int64_t category_id);
Result<bool> live_customer_exists(db::Db& db, std::int64_t customer_id);
// Whether another live coupon than `except_id` holds the key.
Result<bool> coupon_key_taken(db::Db& db, const std::string& code_key, std::optional<std::int64_t> except_id);

// REQUIRES: `data` checked and its code trimmed. Answers the new coupon's id.
Result<std::int64_t> insert_coupon(db::Db& db, const CouponData& data, const std::string& code_key,
                                   const std::string& uuid, std::int64_t user_id, const std::string& now_text);
// Replaces every editable column and the category list of the coupon.
Result<void> update_coupon(db::Db& db, std::int64_t id, const CouponData& data, const std::string& code_key,
                           const std::string& now_text);
Result<void> mark_coupon_deleted(db::Db& db, std::int64_t id, std::int64_t user_id, const std::string& reason,
                                 const std::string& now_text);

}  // namespace tdm::repo
