// search_customers, get_customer, customers_with_phone, save_customer, delete_customer,
// merge_customers.
#include "commands/customers.h"

#include <algorithm>

#include "core/page.h"
#include "core/text_checks.h"
#include "db/repo/parties.h"
#include "db/repo/settings.h"
#include "db/repo/soft_delete.h"
#include "services/audit.h"
#include "services/access/auth.h"
#include "services/access/clock_guard.h"
#include "services/business_day.h"
#include "services/modules.h"
#include "core/phone.h"
#include "services/shop_country.h"

namespace tdm::commands::customers {

namespace {

// customers_with_phone stays silent until the typed number could name someone.
constexpr std::size_t kShortestDuplicateKey = 7;

// A customer's credit limit changes only while the credit module is on; otherwise the stored
// limit stands (none for a new customer), whatever the form sent.
Result<void> keep_credit_limit_while_off(db::Db& db, const std::optional<repo::CustomerDetail>& stored,
                                         repo::CustomerData& data) {
    if (TRY(modules::is_module_on(db, Module::credit))) return {};
    data.creditLimitPaisa = stored ? stored->data.creditLimitPaisa : std::nullopt;
    return {};
}

Result<void> check_sales_person(db::Db& db, const std::optional<std::int64_t>& staff_id) {
    if (staff_id && !TRY(repo::is_active_staff(db, *staff_id))) return AppError::validation("errors.salesPerson");
    return {};
}

// Sorted, without repeats; neither empty nor naming the kept customer.
Result<std::vector<std::int64_t>> merge_selection(const MergeInput& input) {
    std::vector<std::int64_t> ids = input.mergeIds;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty() || std::binary_search(ids.begin(), ids.end(), input.keepId)) {
        return AppError::validation("errors.mergeSelection");
    }
    return ids;
}

}  // namespace

Result<Page<repo::CustomerRow>> search_customers(AppState& state, repo::CustomerFilter filter) {
    const Instant now = state.now();
    TRY(auth::require_session(state, now));
    auto conn = state.lock_db();
    // Dormancy is always measured from the shop's own business date.
    filter.today = TRY(business_date(*conn, now));
    bool vehicles_on = TRY(modules::is_module_on(*conn, Module::vehicles));
    return repo::search_customer_rows(*conn, filter, vehicles_on);
}

Result<repo::CustomerDetail> get_customer(AppState& state, std::int64_t id) {
    const Instant now = state.now();
    TRY(auth::require_session(state, now));
    auto conn = state.lock_db();
    return repo::load_customer_detail(*conn, id);
}

Result<std::vector<repo::CustomerRow>> customers_with_phone(AppState& state, std::string phone,
                                                            std::optional<std::int64_t> except) {
    const Instant now = state.now();
    TRY(auth::require_session(state, now));
    auto conn = state.lock_db();
    bool pk = TRY(repo::shop_is_pk(*conn));
    std::string key = phone::normalize_phone(phone, pk).phone_key;
    if (key.size() < kShortestDuplicateKey) return std::vector<repo::CustomerRow>();
    return repo::customers_by_phone_key(*conn, key, except);
}

Result<repo::CustomerDetail> save_customer(AppState& state, std::optional<std::int64_t> id, repo::CustomerData input) {
    const Instant now = state.now();
    auto user = TRY(auth::require_session(state, now));
    bool pk = TRY(phone::shop_is_pk_locked(state));
    repo::CustomerData data = TRY(repo::validate_customer_data(input, pk));
    const std::string at = instant_text(now);

    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(clock_guard::require_writable(*conn, state, now));
    std::optional<repo::CustomerDetail> stored;
    if (id) stored = TRY(repo::load_customer_detail(*conn, *id));
    TRY(keep_credit_limit_while_off(*conn, stored, data));
    TRY(check_sales_person(*conn, data.salesPersonId));

    std::int64_t customer_id = 0;
    if (stored) {
        customer_id = *id;
        TRY(repo::update_customer(*conn, customer_id, data, at, user.id));
    } else {
        customer_id = TRY(repo::insert_customer(*conn, data, at, user.id));
    }
    auto saved = TRY(repo::load_customer_detail(*conn, customer_id));
    audit::AuditEntry entry{stored ? "update" : "create", "customer", customer_id, std::nullopt,
                            wire::write(saved.data), std::nullopt};
    if (stored) entry.before = wire::write(stored->data);
    TRY(audit::write_audit(*conn, at, user.id, entry));
    TRY(tx.commit());
    return saved;
}

Result<wire::Unit> delete_customer(AppState& state, std::int64_t id, std::string reason) {
    const Instant now = state.now();
    auto user = TRY(auth::require_manager(state, now));
    std::string why = TRY(require_reason(reason));
    const std::string at = instant_text(now);

    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(clock_guard::require_writable(*conn, state, now));
    auto stored = TRY(repo::load_customer_detail(*conn, id));
    // Money owed either way must be settled first, or it would vanish from every total.
    if (stored.balancePaisa != 0) return AppError::validation("errors.customerHasBalance");
    TRY(repo::soft_delete(*conn, repo::SoftDeleteTable::customers, id, at, user.id, why));
    TRY(audit::write_audit(*conn, at, user.id,
                           {"delete", "customer", id, wire::write(stored.data), std::nullopt, why}));
    TRY(tx.commit());
    return wire::Unit{};
}

Result<repo::CustomerDetail> merge_customers(AppState& state, MergeInput input) {
    const Instant now = state.now();
    auto admin = TRY(auth::require_admin(state, now));
    std::string why = TRY(require_reason(input.reason));
    auto merge_ids = TRY(merge_selection(input));
    const std::string at = instant_text(now);

    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(clock_guard::require_writable(*conn, state, now));
    auto kept = TRY(repo::load_customer_detail(*conn, input.keepId));
    Json merged = Json::array();
    for (std::int64_t merge_id : merge_ids) {
        auto duplicate = TRY(repo::load_customer_detail(*conn, merge_id));
        TRY(repo::merge_customer_into(*conn, input.keepId, merge_id, at, admin.id, why));
        merged.push_back(Json{{"id", merge_id},
                              {"name", duplicate.data.name},
                              {"phone", duplicate.data.phone},
                              {"balancePaisa", duplicate.balancePaisa}});
    }
    auto result = TRY(repo::load_customer_detail(*conn, input.keepId));
    Json before{{"kept", wire::write(kept.data)}, {"merged", merged}};
    Json after{{"balancePaisa", result.balancePaisa}, {"vehicles", static_cast<std::int64_t>(result.vehicles.size())}};
    TRY(audit::write_audit(*conn, at, admin.id, {"merge", "customer", input.keepId, before, after, why}));
    TRY(tx.commit());
    return result;
}

}  // namespace tdm::commands::customers
