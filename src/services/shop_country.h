// The shop's country as the phone rules need it, read for callers that check input before
// they take the connection lock.
#pragma once

#include "core/result.h"

namespace tdm {
class AppState;
}

namespace tdm::phone {

// Takes the connection lock for the one read.
Result<bool> shop_is_pk_locked(AppState& state);

}  // namespace tdm::phone
