// Rewards and commissions of a saved bill: the coupon redemption, the coupon and redeemed points
// on the invoice row, the loyalty entries (spent, earned), the warranties of the goods sold, and
// the staff commissions (labour lines to the mechanic; product lines to the service men, else the
// sales person, else the signed-in user's staff record).
//
// REQUIRES (all that take a Db): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "services/invoice/build.h"

namespace tdm::invoice {

// Stores the coupon and the points redeemed on the invoices row, then writes record_reward_rows.
Result<void> record_invoice_rewards(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                    const BuiltInvoice& built, const std::vector<std::int64_t>& item_ids,
                                    const std::string& business_date, const std::string& now_text,
                                    std::int64_t user_id);
// The coupon redemption, the loyalty entries and the warranties of a bill whose invoices row
// already holds its coupon and points (one inserted by insert_invoice_row). "errors.dateFormat"
// when a warranty is due and the business date is no date.
Result<void> record_reward_rows(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                const BuiltInvoice& built, const std::vector<std::int64_t>& item_ids,
                                const std::string& business_date, const std::string& now_text, std::int64_t user_id);
// Reverses the invoice's live commission rows, then writes the new ones.
Result<void> record_staff_commissions(db::Db& db, std::int64_t invoice_id, const std::vector<std::int64_t>& item_ids,
                                      const std::vector<BuiltLine>& lines, const std::vector<LineTotals>& line_totals,
                                      const InvoiceDraft& draft, std::int64_t user_id, const std::string& business_date,
                                      const std::string& now_text);
// The live staff record linked to the user, or none.
Result<std::optional<std::int64_t>> staff_of_user(db::Db& db, std::int64_t user_id);
// The date `months` calendar months after a "YYYY-MM-DD" text, the day lowered to the month's
// last day when needed; none when the text is no date.
std::optional<std::string> date_plus_months(const std::string& date, std::int64_t months);

}  // namespace tdm::invoice
