/*
 * Reads and changes a customer's loyalty account, and answers with the same freshly loaded view
 * each time. The read does its module check, customer check and load on one connection. The two
 * edits check their text first, then change the account and reload the view inside one run_write
 * call that names Module::loyalty. Limits on the points and clashes between cards are left to the
 * customer services.
 */
#include "commands/loyalty.h"

#include "commands/command.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "services/customers/loyalty_account_view.h"
#include "services/customers/loyalty_edits.h"
#include "services/modules.h"

namespace tdm::commands::loyalty_commands {

using tdm::customers::loyalty_view;

// The module check comes first, so with loyalty switched off the caller gets that error whatever
// the customer id is. All three calls share the one connection.
Result<LoyaltyView> loyalty_account(AppState& state, std::int64_t customerId) {
    auto conn = state.lock_db();
    TRY(modules::require_module(*conn, Module::loyalty));
    TRY(tdm::customers::require_loyalty_customer(*conn, customerId));
    return loyalty_view(*conn, customerId);
}

Result<LoyaltyView> set_loyalty_card(AppState& state, const Caller& caller, std::int64_t customerId,
                                     std::string cardNo) {
    // Only the length is checked, not presence, because an empty card number is a valid request:
    // it clears the card.
    const std::string card_no = TRY(require_max_len(cardNo, text_limits::kLoyaltyCardNo));
    return run_write(state, caller, Module::loyalty, [&](WriteScope& w) -> Result<LoyaltyView> {
        TRY(tdm::customers::set_loyalty_card(w.db, customerId, card_no, w.at));
        return loyalty_view(w.db, customerId);
    });
}

Result<LoyaltyView> adjust_loyalty(AppState& state, const Caller& caller, std::int64_t customerId, std::int64_t points,
                                   std::string reason) {
    // The reason is settled before the write starts, so a correction without one changes nothing.
    const std::string why = TRY(require_reason(reason));
    return run_write(state, caller, Module::loyalty, [&](WriteScope& w) -> Result<LoyaltyView> {
        // points is signed and goes on unchecked. With 40 points on the account, -40 leaves 0 and
        // is accepted, while -50 would leave -10 and is refused by the service.
        TRY(tdm::customers::adjust_loyalty_points(w.db, customerId, points, why, w.at, caller.user.id));
        return loyalty_view(w.db, customerId);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // Correcting points needs an admin, while setting a card needs only a session. Both edits name
    // the same three families, since both change the view that loyalty_account answers.
    return {
        bind_command<&loyalty_account>("loyalty_account", kSession, {"customerId"}).reads(),
        bind_command<&adjust_loyalty>("adjust_loyalty", kAdmin, {"customerId", "points", "reason"})
            .writing({"loyalty", "customers", "visitSummary"}),
        bind_command<&set_loyalty_card>("set_loyalty_card", kSession, {"customerId", "cardNo"})
            .writing({"loyalty", "customers", "visitSummary"}),
    };
}

}  // namespace tdm::commands::loyalty_commands
