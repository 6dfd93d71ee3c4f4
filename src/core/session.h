// The signed-in session: who is signed in and when they last acted. At most one exists.
#pragma once

#include <cstdint>
#include <string>

#include "core/instant.h"
#include "core/record.h"

namespace tdm {

enum class Role { admin, manager, cashier };
TDM_ENUM(Role, admin, manager, cashier)

enum class AuthKind { pin, password };
TDM_ENUM(AuthKind, pin, password)

// The signed-in user as the guards return it: no secret hash, no lockout counters.
struct UserPublic {
    std::int64_t id = 0;
    std::string name;
    std::string username;
    Role role = Role::cashier;
    AuthKind authKind = AuthKind::pin;
};
TDM_RECORD(UserPublic, id, name, username, role, authKind)

struct Session {
    UserPublic user;
    Instant lastActivity = 0;
};

}  // namespace tdm
