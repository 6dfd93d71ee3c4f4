// The access guard each command's table entry carries, and the caller it hands to bodies that
// need to know who is signed in.
//
// Kinds: none (public commands; app_status only asks whether a session is live and never
// refuses), session (signed in and not idle-locked), admin, manager (manager or admin), and
// permission (signed in with one flag; admins hold every flag).
#pragma once

#include <optional>

#include "core/instant.h"
#include "core/result.h"
#include "core/session.h"
#include "services/access/auth.h"

namespace tdm {
class AppState;
}

namespace tdm::commands {

enum class GuardKind { none, session, admin, manager, permission };

struct Guard {
    GuardKind kind = GuardKind::none;
    access::Permission flag = access::Permission::canAddInventory;  // read only for GuardKind::permission

    friend bool operator==(const Guard&, const Guard&) = default;
};

inline constexpr Guard kPublic{GuardKind::none};
inline constexpr Guard kSession{GuardKind::session};
inline constexpr Guard kAdmin{GuardKind::admin};
inline constexpr Guard kManager{GuardKind::manager};
constexpr Guard needs(access::Permission flag) { return Guard{GuardKind::permission, flag}; }

// Who called and when: the signed-in user the guard answered, and the instant it ran at, which
// the body takes as its "now".
struct Caller {
    Instant now = 0;
    UserPublic user;
};

// The signed-in user for a guarded kind; nothing for GuardKind::none, which passes without
// reading the session.
// REQUIRES: the caller holds neither the connection lock nor the session lock.
Result<std::optional<UserPublic>> run_guard(AppState& state, Instant now, Guard guard);

}  // namespace tdm::commands
