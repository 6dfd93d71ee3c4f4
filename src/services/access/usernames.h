// The form of a username: what the sign-in list shows and what is unique among users.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace tdm::access {

// Trimmed and lower-cased; never fails.
std::string normalize_username(std::string_view text);
// A normalised username is 3 to 32 bytes of a-z, 0-9, "-", "." and "_" ("errors.usernameFormat").
// Unique without regard to ASCII case, which the store's look-up by username follows.
Result<void> validate_username(std::string_view normalized);

}  // namespace tdm::access
