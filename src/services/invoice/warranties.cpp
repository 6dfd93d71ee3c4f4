/*
 * Finds warranties by one typed text and changes their status. A look-up turns the text into
 * several keys and adds the days left to each row found. A change goes through two calls:
 * checked_warranty_status validates and trims the input, then set_warranty_status stores the
 * result and audits it.
 */
#include "services/invoice/warranties.h"

#include <array>
#include <string_view>

#include "core/calendar.h"
#include "core/money.h"
#include "core/phone.h"
#include "core/text_checks.h"
#include "core/text_limits.h"
#include "db/contracts.h"
#include "db/repo/settings.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "util/text.h"

namespace tdm::invoice {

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
    // The length test also turns away dates with a time after them, which then give 0.
    if (ends_on.size() != 10 || today.size() != 10) return 0;
    const auto end = calendar::leading_date(ends_on);
    const auto now = calendar::leading_date(today);
    if (!end || !now) return 0;
    // An end of 2024-03-01 seen on 2024-02-28 gives 2, as the leap day counts.
    return (*end - *now).count();
}

}  // namespace

Result<std::vector<repo::WarrantyRow>> lookup_warranties(db::Db& db, const std::string& query, Instant now) {
    TDM_REQUIRES_LOCK(db);
    const std::string t = text::trim(query);
    if (t.size() < kShortestQueryBytes) return std::vector<repo::WarrantyRow>{};
    const std::string today = TRY(business_date(db, now));
    const bool pk = TRY(repo::shop_is_pk(db));
    // The same text is tried as a code, as typed and as a phone key, so the user need not say
    // which it is. The shop's country setting affects how the phone is normalised.
    const repo::WarrantyKeys keys{money::normalize_code(t), t, phone::normalize_phone(t, pk).phone_key};
    auto rows = TRY(repo::find_warranties(db, keys));
    for (auto& row : rows) row.daysLeft = days_left(row.endsOn, today);
    return rows;
}

Result<WarrantyStatusChange> checked_warranty_status(const std::string& status, const std::string& note) {
    // A NUL would be cut off wherever the note is printed, so it is refused like an overlong note.
    if (!status_valid(status) || text::char_count(note) > text_limits::kWarrantyNote || contains_nul(note)) {
        return AppError::validation("errors.warranty");
    }
    // Trimming follows the length check, so blanks at either end count towards the limit.
    return WarrantyStatusChange{status, text::trim(note)};
}

// Does not check the change again, so it should come from checked_warranty_status.
Result<void> set_warranty_status(db::Db& db, std::int64_t id, const WarrantyStatusChange& change,
                                 const std::string& now_text, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    // Returning here keeps an unknown id from leaving an audit entry.
    if (!TRY(repo::update_warranty_status(db, id, change.status, change.note, now_text))) return AppError::not_found();
    return audit::write_audit(db, now_text, user_id,
                              {"warranty", "warranty", id, std::nullopt, Json{{"status", change.status}},
                               std::nullopt});
}

}  // namespace tdm::invoice
