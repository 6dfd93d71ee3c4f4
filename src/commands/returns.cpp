// Credit notes: create_return, list_returns.
#include "commands/returns.h"

#include "core/text_checks.h"
#include "services/access/auth.h"
#include "services/access/clock_guard.h"

namespace tdm::commands::returns {

Result<repo::ReturnView> create_return(AppState& state, credit_notes::ReturnInput input) {
    Instant now = state.now();
    auto user = TRY(auth::require_permission(state, now, auth::Permission::canEditInvoice));
    std::string reason = TRY(require_reason(input.reason));
    std::string now_text = instant_text(now);

    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(clock_guard::require_writable(*conn, state, now));
    std::int64_t id =
        TRY(credit_notes::create_return_tx(*conn, user, input, to_text(input.refundMethod), reason, now, now_text));
    auto view = TRY(repo::load_return_view(*conn, id));
    TRY(tx.commit());
    return view;
}

Result<std::vector<repo::ReturnView>> list_returns(AppState& state, std::int64_t invoiceId) {
    TRY(auth::require_session(state, state.now()));
    auto conn = state.lock_db();
    auto ids = TRY(repo::live_return_ids(*conn, invoiceId));
    std::vector<repo::ReturnView> views;
    views.reserve(ids.size());
    for (std::int64_t id : ids) views.push_back(TRY(repo::load_return_view(*conn, id)));
    return views;
}

}  // namespace tdm::commands::returns
