/*
 * Stores coupons with their categories and finds them by id, by normalized code or by search
 * pattern. A typed code goes through coupon_code_key, and the resulting key is what
 * coupon_by_code_key and coupon_key_taken compare, so a writer must pass a key built the same way.
 * Writing a coupon takes several statements, the row first and then its categories, and no
 * transaction is opened here, so keeping them together is up to the caller. Deletion only marks
 * the row, and the reads of coupons skip marked ones.
 */
#include "db/repo/invoice/coupons.h"

#include <unicode/utf8.h>

#include "db/contracts.h"
#include "db/row_reader.h"
#include "util/text.h"

namespace tdm::repo {

namespace {

constexpr const char* kCouponCategoriesInOrder =
    "SELECT category_id FROM coupon_categories WHERE coupon_id = ?1 ORDER BY category_id";

// Both subqueries leave out reversed uses, so live uses of 200 and 300 beside a reversed one of
// 400 give a count of 2 and a sum of 500. The left join keeps coupons bound to no customer.
// load_coupon reads the columns by position, so their order must match its reads.
constexpr const char* kCouponRow =
    "SELECT c.code, c.customer_id, c.discount_kind, c.discount_value, c.max_discount_paisa, c.min_bill_paisa, "
    "c.starts_on, c.expires_on, c.usage_limit_total, c.usage_limit_per_customer, c.is_active, cu.name, "
    "(SELECT COUNT(*) FROM coupon_redemptions r WHERE r.coupon_id = c.id AND r.reversed_at IS NULL), "
    "(SELECT COALESCE(SUM(discount_paisa), 0) FROM coupon_redemptions r "
    " WHERE r.coupon_id = c.id AND r.reversed_at IS NULL), "
    "c.created_at "
    "FROM coupons c LEFT JOIN customers cu ON cu.id = c.customer_id "
    "WHERE c.id = ?1 AND c.deleted_at IS NULL";

// Does not filter on is_active: an inactive coupon is returned with its flag, so the caller can
// tell it from an unknown code.
constexpr const char* kCouponByKey =
    "SELECT id, customer_id, discount_kind, discount_value, max_discount_paisa, min_bill_paisa, starts_on, "
    "expires_on, usage_limit_total, usage_limit_per_customer, is_active FROM coupons "
    "WHERE code_key = ?1 AND deleted_at IS NULL";
constexpr const char* kCouponCategories = "SELECT category_id FROM coupon_categories WHERE coupon_id = ?1";

// A true ?1 lifts the active filter. The pattern '%%', an empty search term between two wildcards,
// skips the LIKE test and matches all. A literal % or _ in the term must arrive escaped with a
// backslash. At most the 500 newest coupons are answered.
constexpr const char* kListCouponIds =
    "SELECT id FROM coupons WHERE deleted_at IS NULL AND (?1 OR is_active = 1) "
    "AND (?2 = '%%' OR code LIKE ?2 ESCAPE '\\') ORDER BY created_at DESC, id DESC LIMIT 500";

constexpr const char* kLiveCategory = "SELECT EXISTS(SELECT 1 FROM categories WHERE id = ?1 AND deleted_at IS NULL)";
constexpr const char* kLiveCustomer = "SELECT EXISTS(SELECT 1 FROM customers WHERE id = ?1 AND deleted_at IS NULL)";
// Deleted coupons are left out, so their code can be used again. A null ?2, for a coupon not
// stored yet, becomes -1 to keep the comparison from turning NULL and hiding every conflict.
constexpr const char* kKeyTaken =
    "SELECT EXISTS(SELECT 1 FROM coupons WHERE code_key = ?1 AND deleted_at IS NULL AND id <> COALESCE(?2, -1))";

constexpr const char* kInsertCoupon =
    "INSERT INTO coupons (code, code_key, customer_id, discount_kind, discount_value, max_discount_paisa, "
    "min_bill_paisa, starts_on, expires_on, usage_limit_total, usage_limit_per_customer, is_active, created_at, "
    "updated_at, uuid, created_by) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?13, ?14, ?15)";

// Leaves uuid, created_at and created_by as the insert set them.
constexpr const char* kUpdateCoupon =
    "UPDATE coupons SET code = ?1, code_key = ?2, customer_id = ?3, discount_kind = ?4, discount_value = ?5, "
    "max_discount_paisa = ?6, min_bill_paisa = ?7, starts_on = ?8, expires_on = ?9, usage_limit_total = ?10, "
    "usage_limit_per_customer = ?11, is_active = ?12, updated_at = ?13 WHERE id = ?14";

constexpr const char* kClearCategories = "DELETE FROM coupon_categories WHERE coupon_id = ?1";
// OR IGNORE skips a pair that would break a uniqueness rule, so a category listed twice does not
// fail the save.
constexpr const char* kAddCategory = "INSERT OR IGNORE INTO coupon_categories (coupon_id, category_id) VALUES (?1, ?2)";

constexpr const char* kMarkDeleted =
    "UPDATE coupons SET deleted_at = ?2, deleted_by = ?3, delete_reason = ?4, updated_at = ?2 WHERE id = ?1";

// The statement must take one id as ?1 and answer a single integer; no value counts as false.
Result<bool> exists(db::Db& db, const char* sql, std::int64_t id) {
    auto found = TRY(db.query_int(sql, id));
    return found.value_or(0) != 0;
}

// Only adds, so an update must clear the old rows first. The first failing insert ends the loop
// with its error and leaves undoing the earlier ones to the caller.
Result<void> write_categories(db::Db& db, std::int64_t coupon_id, const std::vector<std::int64_t>& category_ids) {
    for (std::int64_t category_id : category_ids) TRY(db.run(kAddCategory, coupon_id, category_id));
    return {};
}

}  // namespace

// Drops white space anywhere in the code, not just at the ends, and then uppercases the rest: " ab
// 12" and "AB12" both give "AB12". A code of white space alone gives an empty key.
std::string coupon_code_key(std::string_view code) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(code.data());
    auto length = static_cast<int32_t>(code.size());
    std::string kept;
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c;
        // Moves i past one whole UTF-8 character and sets c to its code point, or to a negative
        // value for malformed bytes. This is why the loop header has no increment.
        U8_NEXT(bytes, i, length, c);
        // The sign test comes first because a negative c is no character to classify; malformed
        // bytes are therefore kept and not dropped.
        if (c >= 0 && text::is_white_space(static_cast<char32_t>(c))) continue;
        // Copies the original bytes from start up to the advanced i, so a two-byte character
        // beginning at 1 is taken whole as bytes 1 and 2.
        kept.append(code.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    return text::to_upper(kept);
}

Result<CouponView> load_coupon(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    // Categories come from a statement of their own, and the inner block ends that statement
    // before the coupon row is prepared. Joining them into the main query would repeat the coupon
    // once per category.
    std::vector<std::int64_t> categories;
    {
        auto stmt = TRY(db.prepare(kCouponCategoriesInOrder));
        stmt.bind_all(id);
        categories = TRY(db::integer_column(stmt, "coupon categories"));
    }
    auto s = TRY(db.prepare(kCouponRow));
    s.bind_all(id);
    // An unknown id and a deleted coupon end here alike, as not found.
    if (!TRY(s.step())) return AppError::not_found();
    db::RowReader r(s);
    CouponView view;
    view.id = id;
    view.data.code = r.text();
    view.data.customerId = r.opt_integer();
    view.data.discountKind = r.text();
    view.data.discountValue = r.integer();
    view.data.maxDiscountPaisa = r.opt_integer();
    view.data.minBillPaisa = r.integer();
    view.data.startsOn = r.opt_text();
    view.data.expiresOn = r.opt_text();
    view.data.usageLimitTotal = r.opt_integer();
    view.data.usageLimitPerCustomer = r.opt_integer();
    // Not a column of this row: the read after it continues with is_active, straight after the
    // per-customer limit.
    view.data.categoryIds = std::move(categories);
    view.data.isActive = r.flag();
    view.customer = r.opt_text();
    view.used = r.integer();
    view.discountGivenPaisa = r.integer();
    view.createdAt = r.text();
    TRY(r.done("coupons"));
    return view;
}

Result<std::optional<CouponTerms>> coupon_by_code_key(db::Db& db, const std::string& key) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kCouponByKey));
    stmt.bind_all(key);
    // No match is a normal answer here, an empty optional, unlike load_coupon, which makes it an
    // error.
    if (!TRY(stmt.step())) return std::optional<CouponTerms>();
    db::RowReader r(stmt);
    CouponTerms c;
    c.id = r.integer();
    c.customerId = r.opt_integer();
    c.discountKind = r.text();
    c.discountValue = r.integer();
    c.maxDiscountPaisa = r.opt_integer();
    c.minBillPaisa = r.integer();
    c.startsOn = r.opt_text();
    c.expiresOn = r.opt_text();
    c.usageLimitTotal = r.opt_integer();
    c.usageLimitPerCustomer = r.opt_integer();
    c.isActive = r.flag();
    TRY(r.done("coupons"));
    return std::optional<CouponTerms>(std::move(c));
}

// The query sets no order, so callers should treat the ids as a set; load_coupon reads them sorted
// by id.
Result<std::vector<std::int64_t>> coupon_category_ids(db::Db& db, std::int64_t coupon_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kCouponCategories));
    stmt.bind_all(coupon_id);
    return db::integer_column(stmt, "coupon categories");
}

Result<std::vector<std::int64_t>> list_coupon_ids(db::Db& db, const std::string& pattern, bool include_inactive) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kListCouponIds));
    stmt.bind_all(include_inactive, pattern);
    return db::integer_column(stmt, "coupons");
}

Result<bool> live_category_exists(db::Db& db, std::int64_t category_id) {
    TDM_REQUIRES_LOCK(db);
    return exists(db, kLiveCategory, category_id);
}

Result<bool> live_customer_exists(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    return exists(db, kLiveCustomer, customer_id);
}

Result<bool> coupon_key_taken(db::Db& db, const std::string& code_key, std::optional<std::int64_t> except_id) {
    TDM_REQUIRES_LOCK(db);
    auto taken = TRY(db.query_int(kKeyTaken, code_key, except_id));
    return taken.value_or(0) != 0;
}

Result<std::int64_t> insert_coupon(db::Db& db, const CouponData& d, const std::string& code_key,
                                   const std::string& uuid, std::int64_t user_id, const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertCoupon, d.code, code_key, d.customerId, d.discountKind, d.discountValue, d.maxDiscountPaisa,
               d.minBillPaisa, d.startsOn, d.expiresOn, d.usageLimitTotal, d.usageLimitPerCustomer, d.isActive,
               now_text, uuid, user_id));
    // Must be read before the categories are written, since their inserts can change the
    // connection's last insert id.
    std::int64_t id = db.last_insert_id();
    TRY(write_categories(db, id, d.categoryIds));
    return id;
}

Result<void> update_coupon(db::Db& db, std::int64_t id, const CouponData& d, const std::string& code_key,
                           const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kUpdateCoupon, d.code, code_key, d.customerId, d.discountKind, d.discountValue, d.maxDiscountPaisa,
               d.minBillPaisa, d.startsOn, d.expiresOn, d.usageLimitTotal, d.usageLimitPerCustomer, d.isActive,
               now_text, id));
    // Replaces the whole set instead of comparing: stored 1 and 2 with new 2 and 3 ends as 2 and
    // 3. An empty list leaves the coupon with no categories.
    TRY(db.run(kClearCategories, id));
    return write_categories(db, id, d.categoryIds);
}

// The row, its categories and its redemptions stay stored; setting deleted_at is what hides the
// coupon from the lookups and frees its key.
Result<void> mark_coupon_deleted(db::Db& db, std::int64_t id, std::int64_t user_id, const std::string& reason,
                                 const std::string& now_text) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kMarkDeleted, id, now_text, user_id, reason);
}

}  // namespace tdm::repo
