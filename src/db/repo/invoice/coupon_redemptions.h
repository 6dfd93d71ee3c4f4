// The uses of coupons by sales (coupon_redemptions): written when a bill with a coupon is saved,
// counted against a coupon's limits when the next bill asks for it.
//
// Invariants:
//  1. A use is never removed; a reversed use (reversed_at set) no longer counts.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

Result<void> insert_coupon_redemption(db::Db& db, std::int64_t coupon_id, std::int64_t invoice_id,
                                      std::optional<std::int64_t> customer_id, std::int64_t discount_paisa,
                                      const std::string& now_text);
// The coupon's uses that are not reversed, leaving out those of `except_invoice_id`, and only the
// customer's when `customer_id` is given.
Result<std::int64_t> coupon_redemption_count(db::Db& db, std::int64_t coupon_id,
                                             std::optional<std::int64_t> except_invoice_id,
                                             std::optional<std::int64_t> customer_id);

}  // namespace tdm::repo
