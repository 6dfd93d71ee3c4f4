// What a bill's lines are checked and rewarded against beyond their catalogue row: wash-package
// prices per vehicle type, membership plans and memberships with the washes used, what an edited
// invoice already took of a variant, tyre specifications, free services, and the category of a
// line's product for coupons and loyalty points.
//
// REQUIRES (all): connection locked (and a save's write transaction open when saving). Nothing here
// writes; a missing row gives an empty answer where said.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct MembershipFacts {
    std::optional<std::int64_t> customerId;
    std::string kind;  // 'count' or 'period'
    std::optional<std::int64_t> washesTotal;
    std::optional<std::string> endsOn;
    std::string status;  // 'active', 'used_up', 'expired', 'cancelled'
};

// The category of a line's product, with what its points are earned at.
struct LineCategory {
    std::int64_t id = 0;
    std::optional<std::int64_t> parentId;
    std::int64_t pointsPer100Rupees = 0;
};

// The package's price for the vehicle type; none when it has no such price.
Result<std::optional<std::int64_t>> package_price_for_vehicle_type(db::Db& db, std::int64_t product_id,
                                                                   const std::string& vehicle_type);
// Whether the product is a membership plan; none for a missing product.
Result<std::optional<bool>> product_is_membership_plan(db::Db& db, std::int64_t product_id);
// None for a missing membership.
Result<std::optional<MembershipFacts>> membership_facts(db::Db& db, std::int64_t membership_id);
// Washes used that are not reversed, leaving out those of `except_invoice_id`.
Result<std::int64_t> membership_washes_used_except(db::Db& db, std::int64_t membership_id,
                                                   std::optional<std::int64_t> except_invoice_id);
// The sum of the invoice's product and buy-back quantities of the variant (buy-back negative).
Result<std::int64_t> invoice_variant_qty_milli(db::Db& db, std::int64_t invoice_id, std::int64_t variant_id);
Result<bool> product_has_tyre_specs(db::Db& db, std::int64_t product_id);
// The name of an active free service; none when missing or switched off.
Result<std::optional<std::string>> active_free_service_name(db::Db& db, std::int64_t free_service_id);
// None when the product is missing or has no category.
Result<std::optional<LineCategory>> product_line_category(db::Db& db, std::int64_t product_id);

}  // namespace tdm::repo
