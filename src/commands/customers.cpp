// search_customers, get_customer, customers_with_phone, save_customer, delete_customer,
// merge_customers.
#include "commands/customers.h"

#include <algorithm>

#include "commands/write.h"
#include "core/page.h"
#include "core/text_checks.h"
#include "db/repo/parties.h"
#include "db/repo/settings.h"
#include "db/repo/soft_delete.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "services/customers/customer_checks.h"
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

Result<Page<repo::CustomerRow>> search_customers(AppState& state, const Caller& caller, repo::CustomerFilter filter) {
    // Refused as every typed text with a NUL is: the search words would stop short at it.
    if (contains_nul(filter.q)) return AppError::validation("errors.tooLong");
    auto conn = state.lock_db();
    // Dormancy is always measured from the shop's own business date.
    filter.today = TRY(business_date(*conn, caller.now));
    bool vehicles_on = TRY(modules::is_module_on(*conn, Module::vehicles));
    return repo::search_customer_rows(*conn, filter, vehicles_on);
}

Result<repo::CustomerDetail> get_customer(AppState& state, std::int64_t id) {
    auto conn = state.lock_db();
    return repo::load_customer_detail(*conn, id);
}

Result<std::vector<repo::CustomerRow>> customers_with_phone(AppState& state, std::string phone,
                                                            std::optional<std::int64_t> except) {
    auto conn = state.lock_db();
    bool pk = TRY(repo::shop_is_pk(*conn));
    std::string key = phone::normalize_phone(phone, pk).phone_key;
    if (key.size() < kShortestDuplicateKey) return std::vector<repo::CustomerRow>();
    return repo::customers_by_phone_key(*conn, key, except);
}

Result<repo::CustomerDetail> save_customer(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                           repo::CustomerData input) {
    bool pk = TRY(phone::shop_is_pk_locked(state));
    repo::CustomerData data = TRY(tdm::customers::check_customer_data(input, pk));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::CustomerDetail> {
        std::optional<repo::CustomerDetail> stored;
        if (id) stored = TRY(repo::load_customer_detail(w.db, *id));
        TRY(keep_credit_limit_while_off(w.db, stored, data));
        TRY(check_sales_person(w.db, data.salesPersonId));

        std::int64_t customer_id = 0;
        if (stored) {
            customer_id = *id;
            TRY(repo::update_customer(w.db, customer_id, data, w.at, caller.user.id));
        } else {
            customer_id = TRY(repo::insert_customer(w.db, data, w.at, caller.user.id));
        }
        auto saved = TRY(repo::load_customer_detail(w.db, customer_id));
        audit::AuditEntry entry{stored ? "update" : "create", "customer", customer_id, std::nullopt,
                                wire::write(saved.data), std::nullopt};
        if (stored) entry.before = wire::write(stored->data);
        TRY(w.audit(entry));
        return saved;
    });
}

Result<wire::Unit> delete_customer(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        auto stored = TRY(repo::load_customer_detail(w.db, id));
        // Money owed either way must be settled first, or it would vanish from every total.
        if (stored.balancePaisa != 0) return AppError::validation("errors.customerHasBalance");
        TRY(repo::soft_delete(w.db, repo::SoftDeleteTable::customers, id, w.at, caller.user.id, why));
        TRY(w.audit({"delete", "customer", id, wire::write(stored.data), std::nullopt, why}));
        return wire::Unit{};
    });
}

Result<repo::CustomerDetail> merge_customers(AppState& state, const Caller& caller, MergeInput input) {
    std::string why = TRY(require_reason(input.reason));
    auto merge_ids = TRY(merge_selection(input));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::CustomerDetail> {
        auto kept = TRY(repo::load_customer_detail(w.db, input.keepId));
        Json merged = Json::array();
        for (std::int64_t merge_id : merge_ids) {
            auto duplicate = TRY(repo::load_customer_detail(w.db, merge_id));
            TRY(repo::merge_customer_into(w.db, input.keepId, merge_id, w.at, caller.user.id, why));
            merged.push_back(Json{{"id", merge_id},
                                  {"name", duplicate.data.name},
                                  {"phone", duplicate.data.phone},
                                  {"balancePaisa", duplicate.balancePaisa}});
        }
        auto result = TRY(repo::load_customer_detail(w.db, input.keepId));
        Json before{{"kept", wire::write(kept.data)}, {"merged", merged}};
        Json after{{"balancePaisa", result.balancePaisa},
                   {"vehicles", static_cast<std::int64_t>(result.vehicles.size())}};
        TRY(w.audit({"merge", "customer", input.keepId, before, after, why}));
        return result;
    });
}

}  // namespace tdm::commands::customers
