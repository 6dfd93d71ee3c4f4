#include "services/customers/customer_removal.h"

#include <algorithm>

#include "core/money.h"
#include "core/wire.h"
#include "db/contracts.h"
#include "db/repo/soft_delete.h"
#include "services/audit.h"

namespace tdm::customers {

namespace {

// The earlier or later of two visit dates ("YYYY-MM-DD" sorts as text); a missing one counts
// for nothing.
std::optional<std::string> earlier_date(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return a ? a : b;
    return std::min(*a, *b);
}
std::optional<std::string> later_date(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return a ? a : b;
    return std::max(*a, *b);
}

// The merged customer's loyalty account moves over whole when the kept customer has none;
// otherwise its bookings and points join the kept account and it is removed.
Result<void> merge_loyalty_account(db::Db& db, std::int64_t keep_id, std::int64_t merged_id, const std::string& at) {
    const auto merged = TRY(repo::merging_loyalty_account(db, merged_id));
    if (!merged) return {};
    const auto kept = TRY(repo::merging_loyalty_account(db, keep_id));
    if (!kept) return repo::move_loyalty_account(db, merged->id, keep_id, at);
    return repo::join_loyalty_accounts(db, kept->id, merged->id, merged->points, at);
}

// Folds one live customer into another: every record of the customer-keyed tables moves over
// whatever its state, the loyalty points join, the cached balance adds and the visit dates
// widen to cover both; the merged customer is then deleted with merged_into_id set and balance 0.
// `kept` holds the kept customer's totals so far and is updated with the merge.
Result<void> fold_customer(db::Db& db, repo::CustomerDetail& kept, const repo::CustomerDetail& merged,
                           const std::string& why, const std::string& at, std::int64_t user_id) {
    TRY(repo::move_customer_keyed_rows(db, kept.id, merged.id));
    TRY(merge_loyalty_account(db, kept.id, merged.id, at));
    kept.balancePaisa = TRY(money::checked_add(kept.balancePaisa, merged.balancePaisa));
    kept.firstVisitDate = earlier_date(kept.firstVisitDate, merged.firstVisitDate);
    kept.lastVisitDate = later_date(kept.lastVisitDate, merged.lastVisitDate);
    TRY(repo::set_customer_totals(db, kept.id, kept.balancePaisa, kept.firstVisitDate, kept.lastVisitDate, at,
                                  user_id));
    return repo::mark_customer_merged(db, merged.id, kept.id, at, user_id, why);
}

// The merge's entry: the kept customer and each duplicate as they were, and what the kept one holds
// after it.
Result<void> audit_merge(db::Db& db, const MergedCustomers& done, const std::vector<std::int64_t>& merge_ids,
                         const std::string& why, const std::string& at, std::int64_t user_id) {
    Json merged = Json::array();
    for (std::size_t i = 0; i < merge_ids.size(); ++i) {
        const auto& duplicate = done.merged[i];
        merged.push_back(Json{{"id", merge_ids[i]},
                              {"name", duplicate.data.name},
                              {"phone", duplicate.data.phone},
                              {"balancePaisa", duplicate.balancePaisa}});
    }
    Json before{{"kept", wire::write(done.kept.data)}, {"merged", merged}};
    Json after{{"balancePaisa", done.result.balancePaisa},
               {"vehicles", static_cast<std::int64_t>(done.result.vehicles.size())}};
    return audit::write_audit(db, at, user_id, {"merge", "customer", done.kept.id, before, after, why});
}

}  // namespace

Result<repo::CustomerDetail> delete_customer(db::Db& db, std::int64_t id, const std::string& why, const std::string& at,
                                             std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto stored = TRY(repo::load_customer_detail(db, id));
    // Money owed either way must be settled first, or it would vanish from every total.
    if (stored.balancePaisa != 0) return AppError::validation("errors.customerHasBalance");
    TRY(repo::soft_delete(db, repo::SoftDeleteTable::customers, id, at, user_id, why));
    TRY(audit::write_audit(db, at, user_id, {"delete", "customer", id, wire::write(stored.data), std::nullopt, why}));
    return stored;
}

Result<MergedCustomers> merge_customers(db::Db& db, std::int64_t keep_id, const std::vector<std::int64_t>& merge_ids,
                                        const std::string& why, const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    MergedCustomers out;
    out.kept = TRY(repo::load_customer_detail(db, keep_id));
    repo::CustomerDetail totals = out.kept;
    for (std::int64_t merge_id : merge_ids) {
        out.merged.push_back(TRY(repo::load_customer_detail(db, merge_id)));
        TRY(fold_customer(db, totals, out.merged.back(), why, at, user_id));
    }
    out.result = TRY(repo::load_customer_detail(db, keep_id));
    TRY(audit_merge(db, out, merge_ids, why, at, user_id));
    return out;
}

}  // namespace tdm::customers
