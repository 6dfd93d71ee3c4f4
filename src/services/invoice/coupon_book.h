// The shop's coupons as the admin keeps them: a coupon saved after its code, terms and references
// pass, and a coupon deleted. What a coupon takes off a bill is in coupon.h.
// REQUIRES (all): connection locked, inside the caller's write transaction (after the coupons
// gate).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/instant.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/invoice/coupons.h"

namespace tdm::invoice {

// Creates a coupon (`id` absent) or replaces every editable member of a live one, and answers it
// as stored. The code is trimmed and its days put in "YYYY-MM-DD" form first. Refusals, in order:
// "errors.couponCode" (2 to 30 letters, numbers, "-" or "_"), "errors.couponRule" (discount,
// limits, amounts, days, a gone category), "errors.amountTooLarge", "errors.customerGone",
// "errors.couponTaken", then NotFound for an `id` of no live coupon. Writes one "save" audit entry
// with the code.
Result<repo::CouponView> save_coupon(db::Db& db, std::optional<std::int64_t> id, repo::CouponData data,
                                     std::int64_t user_id, Instant now, const std::string& now_text);

// Marks the live coupon deleted with one "delete" audit entry and answers it as it was; NotFound
// when absent or deleted.
Result<repo::CouponView> delete_coupon(db::Db& db, std::int64_t id, std::int64_t user_id, const std::string& reason,
                                       const std::string& now_text);

}  // namespace tdm::invoice
