/*
 * Answers two payment lookups by a type's code rather than its id, using one query each.
 */
#include "db/repo/invoice/invoice_payments_store.h"

#include "db/contracts.h"

namespace tdm::repo {
namespace {

constexpr const char* kPaymentTypeIdByCode = "SELECT id FROM payment_types WHERE code = ?1";
constexpr const char* kStoreCreditPaidOnInvoice =
    "SELECT COALESCE(SUM(p.amount_paisa), 0) FROM invoice_payments p "
    "JOIN payment_types t ON t.id = p.payment_type_id WHERE p.invoice_id = ?1 AND t.code = 'store_credit'";

}  // namespace

Result<std::optional<std::int64_t>> payment_type_id_by_code(db::Db& db, std::string_view code) {
    TDM_REQUIRES_LOCK(db);
    // An unknown code gives an empty optional, not an error.
    return db.query_int(kPaymentTypeIdByCode, code);
}

Result<std::int64_t> invoice_store_credit_paid_paisa(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    // The sum already yields 0 when no payment matches; value_or only unwraps the optional.
    return TRY(db.query_int(kStoreCreditPaidOnInvoice, invoice_id)).value_or(0);
}

}  // namespace tdm::repo
