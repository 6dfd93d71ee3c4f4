/*
 * Finds payment type ids by their fixed codes, and saves a payment type after comparing it with
 * the stored list. The save reads that list once and uses it to find a name clash, to prove that
 * the given id exists, and to derive the code of a new type. The audit entry is written last, so a
 * save that fails earlier leaves none.
 */
#include "services/catalog/payment_types.h"

#include <algorithm>

#include "db/contracts.h"
#include "db/repo/catalog/lookups.h"
#include "db/repo/invoice/invoice_payments_store.h"
#include "services/audit.h"
#include "util/text.h"

namespace tdm::catalog {

Result<std::int64_t> cash_payment_type_id(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto id = TRY(repo::payment_type_id_by_code(db, "cash"));
    if (!id) return AppError::database("no payment type with code cash");
    return *id;
}

Result<std::optional<std::int64_t>> store_credit_payment_type_id(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return repo::payment_type_id_by_code(db, "store_credit");
}

Result<std::int64_t> save_payment_type(db::Db& db, std::optional<std::int64_t> id, const std::string& name,
                                       bool is_cash, bool is_active, const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto types = TRY(repo::list_payment_types(db));
    bool clash = std::any_of(types.begin(), types.end(), [&](const repo::PaymentType& t) {
        // Leaving out the row being changed lets a type keep its name or only change its case. If
        // type 3 is "Card", saving "CARD" passes for id 3 but clashes for id 4 and for a new type.
        return text::equal_ignoring_ascii_case(t.name, name) && (!id || t.id != *id);
    });
    if (clash) return AppError::validation("errors.paymentTypeTaken");
    std::int64_t saved_id = 0;
    if (id) {
        bool stored = std::any_of(types.begin(), types.end(), [&](const repo::PaymentType& t) { return t.id == *id; });
        if (!stored) return AppError::not_found();
        // Built-in types keep their cash flag and stay active; the store sees to it.
        TRY(repo::update_payment_type(db, *id, name, is_cash, is_active, at));
        saved_id = *id;
    } else {
        auto code = repo::derive_payment_type_code(name, types);
        saved_id = TRY(repo::insert_payment_type(db, code, name, is_cash, at));
    }
    TRY(audit::write_audit(db, at, user_id,
                           {"save", "payment_type", saved_id, std::nullopt,
                            Json{{"isActive", is_active}, {"isCash", is_cash}, {"name", name}}, std::nullopt}));
    return saved_id;
}

}  // namespace tdm::catalog
