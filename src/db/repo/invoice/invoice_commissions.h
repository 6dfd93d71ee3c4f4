// The staff commissions a bill earns (staff_commissions rows of an invoice) and the commission
// rule of a product that they are worked out from. How much and for whom is the invoice engine's
// rule; this store reads the rule and writes what it is given.
//
// Invariants:
//  1. Commission rows are never removed: an edited invoice reverses its live rows (reversed_at)
//     and writes new ones.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// A product's own commission rule and its category's (none without a category).
struct ProductCommissionRule {
    std::string kind;  // "inherit", "percent", "fixed" or "none"
    std::int64_t value = 0;
    std::optional<std::string> categoryKind;
    std::optional<std::int64_t> categoryValue;
};

// A commission row as written.
struct CommissionValues {
    std::string uuid;
    std::int64_t invoiceId = 0;
    std::int64_t invoiceItemId = 0;
    std::optional<std::int64_t> jobCardId;
    std::int64_t staffId = 0;
    std::string businessDate;
    std::string basis;  // "labour" or "fixed"
    std::int64_t amountPaisa = 0;
    std::string createdAt;
};

// None for a missing product.
Result<std::optional<ProductCommissionRule>> product_commission_rule(db::Db& db, std::int64_t product_id);
Result<void> reverse_invoice_commissions(db::Db& db, std::int64_t invoice_id, const std::string& at);
Result<void> insert_staff_commission(db::Db& db, const CommissionValues& commission);

}  // namespace tdm::repo
