/*
 * Parks unfinished sales and hands each out once: hold_bill stores one and answers the list read
 * afterwards, take_held_bill looks a bill up in that list and deletes it while answering it.
 */
#include "services/invoice/held_bills.h"

#include <algorithm>

#include "core/text_checks.h"
#include "core/text_limits.h"
#include "db/contracts.h"

namespace tdm::invoice {

namespace {

constexpr std::size_t kMaxPayloadBytes = 200'000;

}  // namespace

Result<std::vector<repo::HeldBill>> hold_bill(db::Db& db, const std::string& label, const std::string& payload,
                                              const std::string& now_text, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // Counted in bytes and on the payload as given, while the label is measured after cleaning.
    if (payload.size() > kMaxPayloadBytes) return AppError::validation("errors.tooLong");
    const std::string clean_label = TRY(require_max_len(label, text_limits::kHeldBillLabel));
    TRY(repo::insert_held_bill(db, clean_label, payload, now_text, user_id));
    return repo::list_held_rows(db);
}

Result<repo::HeldBill> take_held_bill(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto bills = TRY(repo::list_held_rows(db));
    auto found = std::find_if(bills.begin(), bills.end(), [id](const repo::HeldBill& b) { return b.id == id; });
    if (found == bills.end()) return AppError::not_found();
    TRY(repo::delete_held_bill(db, id));
    // The stored row is gone, but `found` points into the list read before the deletion.
    return *found;
}

}  // namespace tdm::invoice
