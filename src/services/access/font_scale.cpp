/*
 * Corrects a size outside the range instead of refusing it: 200 is stored and answered as 150, and
 * 10 as 80. Callers should show the answered value, which may differ from the request.
 */
#include "services/access/font_scale.h"

#include <algorithm>

#include "db/contracts.h"
#include "db/repo/access/users.h"

namespace tdm::access {

namespace {

constexpr std::int64_t kSmallestFontScale = 80;
constexpr std::int64_t kLargestFontScale = 150;

}  // namespace

Result<std::int64_t> save_font_scale(db::Db& db, std::int64_t user_id, std::int64_t pct) {
    TDM_REQUIRES_WRITE_TX(db);
    const std::int64_t clamped = std::clamp(pct, kSmallestFontScale, kLargestFontScale);
    TRY(repo::save_font_scale(db, user_id, clamped));
    return clamped;
}

}  // namespace tdm::access
