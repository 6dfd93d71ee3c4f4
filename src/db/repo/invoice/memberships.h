// Memberships sold on bills and the washes bills take from them: the plan a membership product
// sells, the memberships rows, their usage rows and the counts kept on each membership.
//
// Invariants:
//  1. washes_used is the sum of the membership's usage rows that are not reversed; status follows
//     it ("used_up" once a count membership has used all its washes) unless it is "cancelled".
//  2. A usage row taken back keeps its first reversal time.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// What a membership product sells, as the product row holds it (each may be unset).
struct SoldMembershipPlan {
    std::optional<std::string> kind;
    std::optional<std::int64_t> washes;
    std::optional<std::int64_t> days;
};
// A database error when the product row is missing.
Result<SoldMembershipPlan> load_membership_plan(db::Db& db, std::int64_t product_id);

// One membership sold on a bill; washes_used starts at 0 and status at "active".
struct NewMembership {
    std::string uuid;
    std::optional<std::int64_t> customerId;
    std::optional<std::int64_t> vehicleId;
    std::optional<std::int64_t> planProductId;
    std::string kind;
    std::optional<std::int64_t> washesTotal;
    std::string startsOn;
    std::optional<std::string> endsOn;
    std::int64_t invoiceId = 0;
};
Result<void> insert_membership(db::Db& db, const NewMembership& row, const std::string& now_text);

// `count` washes of the membership taken by one bill line.
Result<void> insert_membership_usage(db::Db& db, std::int64_t membership_id, std::int64_t invoice_id,
                                     std::int64_t invoice_item_id, const std::string& used_on, std::int64_t count);
// washes_used and status from the membership's live usage rows (invariant 1).
Result<void> refresh_membership_washes(db::Db& db, std::int64_t membership_id, const std::string& now_text);

// Undoing a bill: the memberships it took washes from (ascending ids), its usage rows reversed and
// unlinked from their lines, whether any membership it sold has live washes taken (by any bill),
// then the usage rows and the rows of the memberships it sold removed.
Result<std::vector<std::int64_t>> memberships_used_on_invoice(db::Db& db, std::int64_t invoice_id);
Result<void> reverse_membership_usage_of_invoice(db::Db& db, std::int64_t invoice_id, const std::string& now_text);
Result<bool> sold_membership_has_live_usage(db::Db& db, std::int64_t invoice_id);
Result<void> delete_usage_of_memberships_sold_on(db::Db& db, std::int64_t invoice_id);
Result<void> delete_memberships_sold_on(db::Db& db, std::int64_t invoice_id);

}  // namespace tdm::repo
