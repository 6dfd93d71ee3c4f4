#include "services/access/font_scale.h"

#include <algorithm>

#include "db/repo/access/users.h"
#include "util/invariant_check.h"

namespace tdm::access {

namespace {

constexpr std::int64_t kSmallestFontScale = 80;
constexpr std::int64_t kLargestFontScale = 150;

}  // namespace

Result<std::int64_t> save_font_scale(db::Db& db, std::int64_t user_id, std::int64_t pct) {
    TDM_ASSERT(db.lock_held_by_this_thread(), "the connection used without holding its lock");
    TDM_ASSERT(db.in_write_transaction(), "a writer called outside its caller's write transaction");
    const std::int64_t clamped = std::clamp(pct, kSmallestFontScale, kLargestFontScale);
    TRY(repo::save_font_scale(db, user_id, clamped));
    return clamped;
}

}  // namespace tdm::access
