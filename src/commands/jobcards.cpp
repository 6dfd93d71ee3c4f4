// Job cards: set_labour_commission, labour_commission.
#include "commands/jobcards.h"

#include <cstdint>

#include "db/repo/settings.h"
#include "services/audit.h"
#include "services/access/auth.h"

namespace tdm::commands::jobcards {

namespace {

constexpr const char* kWriteLabourCommission =
    "UPDATE shop_settings SET labour_commission_bp = ?1, updated_at = ?2 WHERE id = 1";

constexpr std::uint64_t kLargestRateBp = 10'000;

}  // namespace

Result<std::int64_t> set_labour_commission(AppState& state, std::int64_t bp) {
    Instant now = state.now();
    auto user = TRY(auth::require_admin(state, now));
    // Unsigned, a negative rate becomes huge and fails the same comparison.
    if (static_cast<std::uint64_t>(bp) > kLargestRateBp) return AppError::validation("errors.commission");
    std::string now_text = instant_text(now);

    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    TRY(conn->run(kWriteLabourCommission, bp, now_text));
    TRY(audit::write_audit(*conn, now_text, user.id,
                           {"labour_commission", "settings", 1, std::nullopt, Json{{"bp", bp}}, {}}));
    TRY(tx.commit());
    return bp;
}

Result<std::int64_t> labour_commission(AppState& state) {
    TRY(auth::require_session(state, state.now()));
    auto conn = state.lock_db();
    return repo::read_setting_int(*conn, "labour_commission_bp");
}

}  // namespace tdm::commands::jobcards
