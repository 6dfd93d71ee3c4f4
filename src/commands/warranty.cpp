// Warranty lookup and status: warranty_lookup, set_warranty_status.
#include "commands/warranty.h"

#include <array>
#include <string_view>

#include "commands/write.h"
#include "core/money.h"
#include "core/phone.h"
#include "core/text_checks.h"
#include "db/repo/settings.h"
#include "services/business_day.h"
#include "services/reminders.h"
#include "util/text.h"

namespace tdm::commands::warranty {

namespace {

constexpr std::size_t kShortestQueryBytes = 3;
constexpr std::array<std::string_view, 3> kStatuses = {"active", "claimed", "void"};

bool status_valid(const std::string& status) {
    for (auto known : kStatuses) {
        if (status == known) return true;
    }
    return false;
}

// Whole days from `today` to the warranty's end: 0 on the last day, -1 the day after; 0 when the
// stored end is not a "YYYY-MM-DD" date.
std::int64_t days_left(const std::string& ends_on, const std::string& today) {
    if (ends_on.size() != 10 || today.size() != 10) return 0;
    const auto end = reminders::leading_date(ends_on);
    const auto now = reminders::leading_date(today);
    if (!end || !now) return 0;
    return (*end - *now).count();
}

}  // namespace

Result<std::vector<repo::WarrantyRow>> warranty_lookup(AppState& state, const Caller& caller, std::string q) {
    const std::string t = text::trim(q);
    if (t.size() < kShortestQueryBytes) return std::vector<repo::WarrantyRow>{};
    auto conn = state.lock_db();
    const std::string today = TRY(business_date(*conn, caller.now));
    const bool pk = TRY(repo::shop_is_pk(*conn));
    const repo::WarrantyKeys keys{money::normalize_code(t), t, phone::normalize_phone(t, pk).phone_key};
    auto rows = TRY(repo::find_warranties(*conn, keys));
    for (auto& row : rows) row.daysLeft = days_left(row.endsOn, today);
    return rows;
}

Result<wire::Unit> set_warranty_status(AppState& state, const Caller& caller, std::int64_t id, std::string status,
                                       std::string note) {
    // A NUL would be cut off wherever the note is printed, so it is refused like an overlong note.
    if (!status_valid(status) || text::char_count(note) > text_limits::kWarrantyNote || contains_nul(note)) {
        return AppError::validation("errors.warranty");
    }
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        if (!TRY(repo::update_warranty_status(w.db, id, status, text::trim(note), w.at))) return AppError::not_found();
        TRY(w.audit({"warranty", "warranty", id, std::nullopt, Json{{"status", status}}, {}}));
        return wire::Unit{};
    });
}

}  // namespace tdm::commands::warranty
