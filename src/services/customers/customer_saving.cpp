/*
 * Writes a new or edited customer together with an audit entry. For an edit the stored customer is
 * loaded first, because it supplies the credit limit to keep and the audit's earlier state, and
 * its presence selects the update over the insert. The row is read back after the write, so the
 * caller and the audit see what was stored.
 */
#include "services/customers/customer_saving.h"

#include "core/wire.h"
#include "db/contracts.h"
#include "db/repo/staff.h"
#include "services/audit.h"
#include "services/modules.h"

namespace tdm::customers {

namespace {

// A customer's credit limit changes only while the credit module is on; otherwise the stored
// limit stands (none for a new customer), whatever the form sent.
Result<void> keep_credit_limit_while_off(db::Db& db, const std::optional<repo::CustomerDetail>& stored,
                                         repo::CustomerData& data) {
    if (TRY(modules::is_module_on(db, Module::credit))) return {};
    // Changes the caller's data in place, so it has to run before the insert or update.
    data.creditLimitPaisa = stored ? stored->data.creditLimitPaisa : std::nullopt;
    return {};
}

// No sales person at all passes. An edit is checked too, even when it leaves the person unchanged.
Result<void> check_sales_person(db::Db& db, const std::optional<std::int64_t>& staff_id) {
    if (staff_id && !TRY(repo::is_active_staff(db, *staff_id))) return AppError::validation("errors.salesPerson");
    return {};
}

}  // namespace

Result<SavedCustomer> save_customer(db::Db& db, std::optional<std::int64_t> id, repo::CustomerData data,
                                    const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    SavedCustomer saved;
    // An unknown id ends the save here, before anything is written.
    if (id) saved.before = TRY(repo::load_customer_detail(db, *id));
    TRY(keep_credit_limit_while_off(db, saved.before, data));
    TRY(check_sales_person(db, data.salesPersonId));
    std::int64_t customer_id = 0;
    if (saved.before) {
        customer_id = *id;
        TRY(repo::update_customer(db, customer_id, data, at, user_id));
    } else {
        customer_id = TRY(repo::insert_customer(db, data, at, user_id));
    }
    saved.after = TRY(repo::load_customer_detail(db, customer_id));
    // Stays empty for a new customer, so the entry has no earlier state.
    std::optional<Json> before;
    if (saved.before) before = wire::write(saved.before->data);
    TRY(audit::write_audit(db, at, user_id,
                           audit::saved_entry("customer", customer_id, std::move(before),
                                              wire::write(saved.after.data))));
    return saved;
}

}  // namespace tdm::customers
