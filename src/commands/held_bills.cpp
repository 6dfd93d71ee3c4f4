// Held bills: hold_bill, list_held, take_held.
#include "commands/held_bills.h"

#include <algorithm>

#include "core/text_checks.h"

namespace tdm::commands::held_bills {

namespace {

constexpr std::size_t kMaxPayloadBytes = 200'000;

}  // namespace

Result<std::vector<repo::HeldBill>> hold_bill(AppState& state, const Caller& caller, std::string label,
                                              std::string payload) {
    if (payload.size() > kMaxPayloadBytes) return AppError::validation("errors.tooLong");
    std::string clean_label = TRY(require_max_len(label, text_limits::kHeldBillLabel));

    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(repo::insert_held_bill(*conn, clean_label, payload, instant_text(caller.now), caller.user.id));
    auto bills = TRY(repo::list_held_rows(*conn));
    TRY(tx.commit());
    return bills;
}

Result<std::vector<repo::HeldBill>> list_held(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_held_rows(*conn);
}

Result<repo::HeldBill> take_held(AppState& state, std::int64_t id) {
    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    auto bills = TRY(repo::list_held_rows(*conn));
    auto found = std::find_if(bills.begin(), bills.end(), [id](const repo::HeldBill& b) { return b.id == id; });
    if (found == bills.end()) return AppError::not_found();
    TRY(repo::delete_held_bill(*conn, id));
    TRY(tx.commit());
    return *found;
}

}  // namespace tdm::commands::held_bills
