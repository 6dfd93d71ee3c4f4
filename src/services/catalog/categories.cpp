/*
 * Checks a category's fields without the database, then saves or deletes it inside the caller's
 * transaction. The input must pass through checked_category_input before save_category, which
 * tests only the parent and the name and stores the rest as given. Saving and deleting both read
 * the row before they change it, so that the audit entry can show the earlier state. An error can
 * come after the row has changed, so the caller must roll back on any error.
 */
#include "services/catalog/categories.h"

#include "core/text_checks.h"
#include "core/text_limits.h"
#include "core/wire.h"
#include "db/contracts.h"
#include "db/repo/soft_delete.h"
#include "services/audit.h"
#include "util/text.h"

namespace tdm::catalog {

namespace {

using repo::CommissionKind;

// In hundredths of a percent, so 2'500 is 25%.
constexpr std::int64_t kLargestRate = 10'000;  // 100% of the margin; also the loyalty cap

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// '' or "#" and six hexadecimal digits, as typed.
Result<std::string> check_color(std::string_view raw) {
    std::string color = text::trim(raw);
    if (color.empty()) return color;
    // Seven characters are the "#" and six digits, so "#1a2B3c" passes and "#fff" does not. The
    // loop starts at 1 to skip the "#" and stops at the first bad digit.
    bool ok = color.size() == 7 && color[0] == '#';
    for (std::size_t i = 1; ok && i < color.size(); ++i) ok = is_hex_digit(color[i]);
    if (!ok) return AppError::validation("errors.colorFormat");
    return color;
}

Result<void> check_commission(const repo::CategoryInput& in) {
    bool ok = false;
    switch (in.commissionKind) {
        // A category must state its own kind, so this one is refused whatever its value.
        case CommissionKind::inherit: ok = false; break;
        case CommissionKind::percent: ok = in.commissionValue >= 0 && in.commissionValue <= kLargestRate; break;
        case CommissionKind::none:
        // A fixed value has no upper limit here, and even with no commission a negative value is
        // refused.
        case CommissionKind::fixed: ok = in.commissionValue >= 0; break;
    }
    if (ok) ok = in.loyaltyPointsPer100Rupees >= 0 && in.loyaltyPointsPer100Rupees <= kLargestRate;
    if (!ok) return AppError::validation("errors.commission");
    return {};
}

// Only one level of sub-categories: the parent is a live top-level category, and a category that
// holds sub-categories stays top-level.
Result<void> check_parent(db::Db& db, std::optional<std::int64_t> id, std::int64_t parent_id) {
    // One refusal serves every broken parent rule, and a parent that cannot be read gets it too.
    auto refused = AppError::validation("errors.categoryParent");
    auto parent = repo::get_category(db, parent_id);
    if (!parent || parent->parentId) return refused;
    // A new category has no id yet, so it can be neither its own parent nor hold sub-categories,
    // and both tests are skipped.
    if (id && (*id == parent_id || TRY(repo::category_has_children(db, *id)))) return refused;
    return {};
}

}  // namespace

Result<repo::CategoryInput> checked_category_input(repo::CategoryInput in) {
    in.color = TRY(check_color(in.color));
    TRY(check_commission(in));
    in.code = TRY(require_max_len(in.code, text_limits::kCategoryCode));
    in.name = TRY(require_text(in.name, text_limits::kCategoryName, "errors.nameRequired"));
    in.name2 = TRY(require_max_len(in.name2, text_limits::kCategoryName));
    // Runs after the check, so a kind of none sent with 250 is stored as 0, while one sent with -5
    // has already been refused.
    if (in.commissionKind == CommissionKind::none) in.commissionValue = 0;
    return in;
}

Result<SavedCategory> save_category(db::Db& db, std::optional<std::int64_t> id, const repo::CategoryInput& input,
                                    const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    if (input.parentId) TRY(check_parent(db, id, *input.parentId));
    if (TRY(repo::category_name_taken(db, input.name, input.parentId, id))) {
        return AppError::validation("errors.categoryTaken");
    }
    SavedCategory saved;
    if (id) {
        // Must be read before the update, or the audit entry would show the new values as the old
        // ones.
        saved.before = TRY(repo::get_category(db, *id));
        TRY(repo::update_category(db, *id, input, at, user_id));
        saved.id = *id;
    } else {
        saved.id = TRY(repo::insert_category(db, input, at, user_id));
    }
    // Read back so that the answer and the audit entry show the row as stored, not the input.
    saved.after = TRY(repo::get_category(db, saved.id));
    audit::AuditEntry entry{id ? "update" : "create", "category",  saved.id, std::nullopt,
                            wire::write(saved.after), std::nullopt};
    if (saved.before) entry.before = wire::write(*saved.before);
    TRY(audit::write_audit(db, at, user_id, entry));
    return saved;
}

Result<repo::Category> delete_category(db::Db& db, std::int64_t id, const std::string& at, std::int64_t user_id,
                                       const std::string& reason) {
    TDM_REQUIRES_WRITE_TX(db);
    auto before = TRY(repo::get_category(db, id));
    if (before.products > 0 || TRY(repo::category_has_children(db, id))) {
        return AppError::validation("errors.categoryNotEmpty");
    }
    TRY(repo::soft_delete(db, repo::SoftDeleteTable::categories, id, at, user_id, reason));
    TRY(audit::write_audit(db, at, user_id, {"delete", "category", id, wire::write(before), std::nullopt, reason}));
    return before;
}

}  // namespace tdm::catalog
