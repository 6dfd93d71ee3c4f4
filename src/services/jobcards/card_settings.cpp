/*
 * Each function writes its value first and the audit entry second, in the caller's write
 * transaction. If the audit write fails, the value is already written, so the caller has to roll
 * back for the two to stay together.
 */
#include "services/jobcards/card_settings.h"

#include "db/contracts.h"
#include "db/repo/jobcards/jobcards.h"
#include "db/repo/settings.h"
#include "services/audit.h"

namespace tdm::jobcards {

namespace {

// In basis points, 10'000 being 100 %: 250 is 2.5 %, 10'000 still passes and 10'001 is refused.
constexpr std::uint64_t kLargestRateBp = 10'000;

}  // namespace

Result<void> set_labour_commission(db::Db& db, std::int64_t bp, const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // Unsigned, a negative rate becomes huge and fails the same comparison.
    if (static_cast<std::uint64_t>(bp) > kLargestRateBp) return AppError::validation("errors.commission");
    TRY(repo::save_labour_commission_bp(db, bp, at));
    return audit::write_audit(db, at, user_id,
                              {"labour_commission", "settings", 1, std::nullopt, Json{{"bp", bp}}, std::nullopt});
}

Result<void> answer_estimate(db::Db& db, std::int64_t id, const std::string& answer, const std::string& at,
                             std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(repo::update_estimate_status(db, id, answer, at, user_id));
    return audit::write_audit(db, at, user_id,
                              {"estimate", "job_card", id, std::nullopt, Json{{"estimate", answer}}, std::nullopt});
}

}  // namespace tdm::jobcards
