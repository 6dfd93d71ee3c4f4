// Product categories and brands: list_categories, save_category, delete_category, list_brands,
// save_brand, delete_brand.
#include "commands/catalog.h"

#include "commands/write.h"
#include "core/text_checks.h"
#include "services/audit.h"
#include "services/catalog/brands.h"
#include "services/catalog/categories.h"

namespace tdm::commands::catalog {

Result<std::vector<repo::Category>> list_categories(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_category_rows(*conn);
}

Result<std::vector<repo::Category>> save_category(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                                  repo::CategoryInput input) {
    auto in = TRY(shop_catalog::checked_category_input(std::move(input)));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Category>> {
        auto saved = TRY(shop_catalog::save_category(w.db, id, in, w.at, caller.user.id));
        audit::AuditEntry entry{id ? "update" : "create", "category",  saved.id, std::nullopt,
                                wire::write(saved.after), std::nullopt};
        if (saved.before) entry.before = wire::write(*saved.before);
        TRY(w.audit(entry));
        return repo::list_category_rows(w.db);
    });
}

Result<std::vector<repo::Category>> delete_category(AppState& state, const Caller& caller, std::int64_t id,
                                                    std::string reason) {
    auto why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Category>> {
        auto before = TRY(shop_catalog::delete_category(w.db, id, w.at, caller.user.id, why));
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
        auto saved = TRY(shop_catalog::save_brand(w.db, id, clean, isActive, w.at));
        TRY(w.audit({id ? "update" : "create", "brand", saved.id, std::nullopt,
                     Json{{"name", clean}, {"isActive", saved.isActive}}, std::nullopt}));
        return repo::list_brand_rows(w.db);
    });
}

Result<std::vector<repo::Brand>> delete_brand(AppState& state, const Caller& caller, std::int64_t id,
                                              std::string reason) {
    auto why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Brand>> {
        auto before = TRY(shop_catalog::delete_brand(w.db, id, w.at, caller.user.id, why));
        TRY(w.audit({"delete", "brand", id, wire::write(before), std::nullopt, why}));
        return repo::list_brand_rows(w.db);
    });
}

}  // namespace tdm::commands::catalog
