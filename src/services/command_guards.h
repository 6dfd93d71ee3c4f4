// Which access guard each command runs, in one table: the unbuilt command entries run the guard
// from here, and a test walks the command table against it so that a command that forgets its
// guard is caught.
//
// Kinds: none (public commands; app_status only asks whether a session is live and never
// refuses), session (signed in and not idle-locked), admin, manager (manager or admin), and
// permission (signed in with one flag; admins hold every flag).
#pragma once

#include <span>
#include <string_view>

#include "result.h"
#include "services/auth.h"

namespace tdm::auth {

enum class GuardKind { none, session, admin, manager, permission };

struct CommandGuard {
    std::string_view command;
    GuardKind kind = GuardKind::none;
    Permission flag = Permission::canAddInventory;  // read only for GuardKind::permission
};

// Every command of the command table once, in the table's order.
std::span<const CommandGuard> command_guards();
// nullptr when the command is not in the table.
const CommandGuard* find_command_guard(std::string_view command);

// Runs the guard of that kind; GuardKind::none passes without reading the session.
// REQUIRES: the caller holds neither the connection lock nor the session lock.
Result<void> run_command_guard(AppState& state, Instant now, const CommandGuard& guard);

}  // namespace tdm::auth
