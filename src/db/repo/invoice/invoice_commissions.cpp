/*
 * Reads the rule that commissions are worked out from and writes or reverses the resulting rows.
 * When an invoice is edited, reverse_invoice_commissions must run before insert_staff_commission,
 * because it marks every open row of the invoice and would reverse the new ones as well.
 */
#include "db/repo/invoice/invoice_commissions.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {
namespace {

// Rows already reversed keep their first time. There is no test on the amount, so open negative
// rows are marked too.
constexpr const char* kReverseCommissions =
    "UPDATE staff_commissions SET reversed_at = ?2 WHERE invoice_id = ?1 AND reversed_at IS NULL";
constexpr const char* kInsertCommission =
    "INSERT INTO staff_commissions (uuid, invoice_id, invoice_item_id, job_card_id, staff_id, business_date, basis, "
    "amount_paisa, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
// The left join still returns a product without a category, with both category columns null, which
// is why they are read as optional.
constexpr const char* kCommissionRule =
    "SELECT p.commission_kind, p.commission_value, c.commission_kind, c.commission_value FROM products p "
    "LEFT JOIN categories c ON c.id = p.category_id WHERE p.id = ?1";

}  // namespace

Result<std::optional<ProductCommissionRule>> product_commission_rule(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kCommissionRule));
    stmt.bind_all(product_id);
    if (!TRY(stmt.step())) return std::optional<ProductCommissionRule>();
    db::RowReader r(stmt);
    ProductCommissionRule rule;
    rule.kind = r.text();
    rule.value = r.integer();
    rule.categoryKind = r.opt_text();
    rule.categoryValue = r.opt_integer();
    TRY(r.done("products"));
    return std::optional<ProductCommissionRule>(std::move(rule));
}

Result<void> reverse_invoice_commissions(db::Db& db, std::int64_t invoice_id, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kReverseCommissions, invoice_id, at);
}

Result<void> insert_staff_commission(db::Db& db, const CommissionValues& c) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertCommission, c.uuid, c.invoiceId, c.invoiceItemId, c.jobCardId, c.staffId, c.businessDate,
                  c.basis, c.amountPaisa, c.createdAt);
}

}  // namespace tdm::repo
