// Sign-in and the signed-in user's own account: login, logout, ping_activity, recover_admin,
// change_my_secret, set_font_scale.
//
// None of these passes the write gate: they work while the clock awaits an admin's confirmation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/record.h"
#include "core/result.h"
#include "core/session.h"
#include "core/wire.h"
#include "services/app_state.h"

namespace tdm::commands::auth_commands {

// The fresh admin recovery code, in display form, that replaces the one just used.
struct RecoveryResult {
    std::string newRecoveryCode;
};
TDM_DOCS(RecoveryResult, "", {"newRecoveryCode", "The old code is used up; this one must be written down again."})
TDM_RECORD(RecoveryResult, newRecoveryCode)

Result<UserPublic> login(AppState& state, std::int64_t userId, std::string secret);
Result<wire::Unit> logout(AppState& state, std::string reason);
Result<UserPublic> ping_activity(AppState& state, const Caller& caller);
Result<RecoveryResult> recover_admin(AppState& state, std::string username, std::string recoveryCode,
                                     std::string newSecret);
Result<wire::Unit> change_my_secret(AppState& state, const Caller& caller, std::string current, std::string newSecret);
Result<std::int64_t> set_font_scale(AppState& state, const Caller& caller, std::int64_t pct);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::auth_commands
