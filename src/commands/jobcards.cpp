// Job cards: set_labour_commission, labour_commission.
#include "commands/jobcards.h"

#include <cstdint>

#include "commands/write.h"
#include "db/repo/settings.h"
#include "services/audit.h"

namespace tdm::commands::jobcards {

namespace {

constexpr const char* kWriteLabourCommission =
    "UPDATE shop_settings SET labour_commission_bp = ?1, updated_at = ?2 WHERE id = 1";

constexpr std::uint64_t kLargestRateBp = 10'000;

}  // namespace

Result<std::int64_t> set_labour_commission(AppState& state, const Caller& caller, std::int64_t bp) {
    // Unsigned, a negative rate becomes huge and fails the same comparison.
    if (static_cast<std::uint64_t>(bp) > kLargestRateBp) return AppError::validation("errors.commission");
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<std::int64_t> {
        TRY(w.db.run(kWriteLabourCommission, bp, w.at));
        TRY(w.audit({"labour_commission", "settings", 1, std::nullopt, Json{{"bp", bp}}, {}}));
        return bp;
    });
}

Result<std::int64_t> labour_commission(AppState& state) {
    auto conn = state.lock_db();
    return repo::read_setting_int(*conn, "labour_commission_bp");
}

}  // namespace tdm::commands::jobcards
