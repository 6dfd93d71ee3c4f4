/*
 * Answers small separate questions about a bill line, each with its own constant SQL text and a
 * function that checks the lock, runs it and converts the result. Single values go through
 * query_int or query_text, while answers with several columns are stepped and read by position.
 * Lookups by id return an empty optional when no row matches, whereas sums and existence tests
 * fall back to zero or false. No state is kept between calls.
 */
#include "db/repo/invoice/sale_line_facts.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {
namespace {

constexpr const char* kPackagePrice =
    "SELECT price_paisa FROM package_prices WHERE product_id = ?1 AND vehicle_type = ?2";
// IS NOT NULL makes the column 0 or 1 for an existing product, so an empty result can only mean
// that the product row is absent.
constexpr const char* kIsMembershipProduct = "SELECT membership_kind IS NOT NULL FROM products WHERE id = ?1";
constexpr const char* kMembershipRow =
    "SELECT customer_id, kind, washes_total, ends_on, status FROM memberships WHERE id = ?1";
// The two COALESCE defaults differ so that the comparison never becomes NULL, which would drop the
// row. Usage with no invoice counts as 0 and an absent exception as -1, so 0 <> -1 keeps it. With
// exception 12, usage on invoice 12 is left out (12 <> 12 is false), while usage on invoice 9 or
// on none still counts.
constexpr const char* kMembershipWashesUsed =
    "SELECT COALESCE(SUM(count), 0) FROM membership_usage "
    "WHERE membership_id = ?1 AND reversed_at IS NULL AND COALESCE(invoice_id, 0) <> COALESCE(?2, -1)";
// Lines of other kinds are left out even if they name the variant. The sum is signed, so a sale of
// 3000 and a buy-back of -1000 give 2000.
constexpr const char* kQtyOnInvoice = "SELECT COALESCE(SUM(qty_milli), 0) FROM invoice_items "
                                      "WHERE invoice_id = ?1 AND variant_id = ?2 AND kind IN ('product', 'buyback')";
constexpr const char* kHasTyreSpecs = "SELECT EXISTS(SELECT 1 FROM tyre_specs WHERE product_id = ?1)";
constexpr const char* kFreeServiceName = "SELECT name FROM free_services WHERE id = ?1 AND is_active = 1";
// The inner join drops a product whose category_id is NULL, so it gives no row, just as an unknown
// product does.
constexpr const char* kLineCategory = "SELECT c.id, c.parent_id, c.loyalty_points_per_100_rupees FROM products p "
                                      "JOIN categories c ON c.id = p.category_id WHERE p.id = ?1";

}  // namespace

Result<std::optional<std::int64_t>> package_price_for_vehicle_type(db::Db& db, std::int64_t product_id,
                                                                   const std::string& vehicle_type) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kPackagePrice, product_id, vehicle_type);
}

Result<std::optional<bool>> product_is_membership_plan(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    const auto flag = TRY(db.query_int(kIsMembershipProduct, product_id));
    // Keeps an unknown product apart from one that is simply not a plan, which returns false.
    if (!flag) return std::optional<bool>();
    return std::optional<bool>(*flag != 0);
}

// Reports the membership as stored, whatever its status or end date. Judging whether it can still
// be used is left to the caller, with membership_washes_used_except giving the count to hold
// against washesTotal.
Result<std::optional<MembershipFacts>> membership_facts(db::Db& db, std::int64_t membership_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kMembershipRow));
    stmt.bind_all(membership_id);
    if (!TRY(stmt.step())) return std::optional<MembershipFacts>();
    db::RowReader r(stmt);
    MembershipFacts facts;
    facts.customerId = r.opt_integer();
    facts.kind = r.text();
    facts.washesTotal = r.opt_integer();
    facts.endsOn = r.opt_text();
    facts.status = r.text();
    TRY(r.done("memberships"));
    return std::optional<MembershipFacts>(std::move(facts));
}

Result<std::int64_t> membership_washes_used_except(db::Db& db, std::int64_t membership_id,
                                                   std::optional<std::int64_t> except_invoice_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kMembershipWashesUsed, membership_id, except_invoice_id)).value_or(0);
}

Result<std::int64_t> invoice_variant_qty_milli(db::Db& db, std::int64_t invoice_id, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    // An aggregate without GROUP BY yields one row even when nothing matches, and COALESCE turns
    // its NULL sum into 0.
    return TRY(db.query_int(kQtyOnInvoice, invoice_id, variant_id)).value_or(0);
}

Result<bool> product_has_tyre_specs(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kHasTyreSpecs, product_id)).value_or(0) != 0;
}

Result<std::optional<std::string>> active_free_service_name(db::Db& db, std::int64_t free_service_id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kFreeServiceName, free_service_id);
}

Result<std::optional<LineCategory>> product_line_category(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kLineCategory));
    stmt.bind_all(product_id);
    if (!TRY(stmt.step())) return std::optional<LineCategory>();
    db::RowReader r(stmt);
    LineCategory category;
    // Same order as the SELECT list of kLineCategory, since the reader advances one column per
    // call.
    category.id = r.integer();
    category.parentId = r.opt_integer();
    category.pointsPer100Rupees = r.integer();
    TRY(r.done("categories"));
    return std::optional<LineCategory>(category);
}

}  // namespace tdm::repo
