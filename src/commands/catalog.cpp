// Product categories and brands: list_categories, save_category, delete_category, list_brands,
// save_brand, delete_brand.
#include "commands/catalog.h"

#include <algorithm>

#include "commands/write.h"
#include "core/text_checks.h"
#include "db/repo/soft_delete.h"
#include "services/audit.h"
#include "util/text.h"

namespace tdm::commands::catalog {

namespace {

using repo::CommissionKind;

constexpr std::int64_t kLargestRate = 10'000;  // 100% of the margin; also the loyalty cap

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// '' or "#" and six hexadecimal digits, as typed.
Result<std::string> check_color(std::string_view raw) {
    std::string color = text::trim(raw);
    if (color.empty()) return color;
    bool ok = color.size() == 7 && color[0] == '#';
    for (std::size_t i = 1; ok && i < color.size(); ++i) ok = is_hex_digit(color[i]);
    if (!ok) return AppError::validation("errors.colorFormat");
    return color;
}

Result<void> check_commission(const repo::CategoryInput& in) {
    bool ok = false;
    switch (in.commissionKind) {
        case CommissionKind::inherit: ok = false; break;
        case CommissionKind::percent: ok = in.commissionValue >= 0 && in.commissionValue <= kLargestRate; break;
        case CommissionKind::none:
        case CommissionKind::fixed: ok = in.commissionValue >= 0; break;
    }
    if (ok) ok = in.loyaltyPointsPer100Rupees >= 0 && in.loyaltyPointsPer100Rupees <= kLargestRate;
    if (!ok) return AppError::validation("errors.commission");
    return {};
}

// The input as it is stored: texts trimmed, no commission value without a kind.
Result<repo::CategoryInput> check_category_input(repo::CategoryInput in) {
    in.color = TRY(check_color(in.color));
    TRY(check_commission(in));
    in.code = TRY(require_max_len(in.code, text_limits::kCategoryCode));
    in.name = TRY(require_text(in.name, text_limits::kCategoryName, "errors.nameRequired"));
    in.name2 = TRY(require_max_len(in.name2, text_limits::kCategoryName));
    if (in.commissionKind == CommissionKind::none) in.commissionValue = 0;
    return in;
}

// Only one level of sub-categories: the parent is a live top-level category, and a category that
// holds sub-categories stays top-level.
Result<void> check_parent(db::Db& db, std::optional<std::int64_t> id, std::int64_t parent_id) {
    auto refused = AppError::validation("errors.categoryParent");
    auto parent = repo::get_category(db, parent_id);
    if (!parent || parent->parentId) return refused;
    if (id && (*id == parent_id || TRY(repo::category_has_children(db, *id)))) return refused;
    return {};
}

}  // namespace

Result<std::vector<repo::Category>> list_categories(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_category_rows(*conn);
}

Result<std::vector<repo::Category>> save_category(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                                  repo::CategoryInput input) {
    auto in = TRY(check_category_input(std::move(input)));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Category>> {
        if (in.parentId) TRY(check_parent(w.db, id, *in.parentId));
        if (TRY(repo::category_name_taken(w.db, in.name, in.parentId, id))) {
            return AppError::validation("errors.categoryTaken");
        }

        audit::AuditEntry entry{"create", "category", 0, std::nullopt, std::nullopt, std::nullopt};
        if (id) {
            auto before = TRY(repo::get_category(w.db, *id));
            TRY(repo::update_category(w.db, *id, in, w.at, caller.user.id));
            entry.action = "update";
            entry.entityId = *id;
            entry.before = wire::write(before);
        } else {
            entry.entityId = TRY(repo::insert_category(w.db, in, w.at, caller.user.id));
        }
        entry.after = wire::write(TRY(repo::get_category(w.db, entry.entityId)));
        TRY(w.audit(entry));
        return repo::list_category_rows(w.db);
    });
}

Result<std::vector<repo::Category>> delete_category(AppState& state, const Caller& caller, std::int64_t id,
                                                    std::string reason) {
    auto why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Category>> {
        auto before = TRY(repo::get_category(w.db, id));
        if (before.products > 0 || TRY(repo::category_has_children(w.db, id))) {
            return AppError::validation("errors.categoryNotEmpty");
        }
        TRY(repo::soft_delete(w.db, repo::SoftDeleteTable::categories, id, w.at, caller.user.id, why));
        TRY(w.audit({"delete", "category", id, wire::write(before), std::nullopt, why}));
        return repo::list_category_rows(w.db);
    });
}

Result<std::vector<repo::Brand>> list_brands(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_brand_rows(*conn);
}

Result<std::vector<repo::Brand>> save_brand(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                            std::string name, bool isActive) {
    auto clean = TRY(require_text(name, text_limits::kBrandName, "errors.nameRequired"));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Brand>> {
        auto holder = TRY(repo::brand_id_by_name(w.db, clean));
        if (holder && (!id || *holder != *id)) return AppError::validation("errors.brandTaken");

        audit::AuditEntry entry{"update", "brand", 0, std::nullopt, std::nullopt, std::nullopt};
        if (id) {
            // An id that names no live brand is refused rather than audited as a change.
            TRY(repo::update_brand(w.db, *id, clean, isActive, w.at));
            entry.entityId = *id;
        } else {
            // A new brand is always stored active; the entry says what was stored.
            entry.action = "create";
            entry.entityId = TRY(repo::insert_brand(w.db, clean, w.at));
            isActive = true;
        }
        entry.after = Json{{"name", clean}, {"isActive", isActive}};
        TRY(w.audit(entry));
        return repo::list_brand_rows(w.db);
    });
}

Result<std::vector<repo::Brand>> delete_brand(AppState& state, const Caller& caller, std::int64_t id,
                                              std::string reason) {
    auto why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Brand>> {
        auto rows = TRY(repo::list_brand_rows(w.db));
        auto it = std::find_if(rows.begin(), rows.end(), [&](const repo::Brand& b) { return b.id == id; });
        if (it == rows.end()) return AppError::not_found();
        if (it->products > 0) return AppError::validation("errors.brandNotEmpty");
        TRY(repo::soft_delete(w.db, repo::SoftDeleteTable::brands, id, w.at, caller.user.id, why));
        TRY(w.audit({"delete", "brand", id, wire::write(*it), std::nullopt, why}));
        return repo::list_brand_rows(w.db);
    });
}

}  // namespace tdm::commands::catalog
