#include "services/customers/customer_removal.h"

#include "db/repo/soft_delete.h"
#include "util/invariant_check.h"

namespace tdm::customers {

Result<repo::CustomerDetail> delete_customer(db::Db& db, std::int64_t id, const std::string& why,
                                             const std::string& at, std::int64_t user_id) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    TDM_ASSERT(db.in_write_transaction(), "a writer called outside its caller's write transaction");
    auto stored = TRY(repo::load_customer_detail(db, id));
    // Money owed either way must be settled first, or it would vanish from every total.
    if (stored.balancePaisa != 0) return AppError::validation("errors.customerHasBalance");
    TRY(repo::soft_delete(db, repo::SoftDeleteTable::customers, id, at, user_id, why));
    return stored;
}

Result<MergedCustomers> merge_customers(db::Db& db, std::int64_t keep_id, const std::vector<std::int64_t>& merge_ids,
                                        const std::string& why, const std::string& at, std::int64_t user_id) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    TDM_ASSERT(db.in_write_transaction(), "a writer called outside its caller's write transaction");
    MergedCustomers out;
    out.kept = TRY(repo::load_customer_detail(db, keep_id));
    for (std::int64_t merge_id : merge_ids) {
        out.merged.push_back(TRY(repo::load_customer_detail(db, merge_id)));
        TRY(repo::merge_customer_into(db, keep_id, merge_id, at, user_id, why));
    }
    out.result = TRY(repo::load_customer_detail(db, keep_id));
    return out;
}

}  // namespace tdm::customers
