// Product categories and brands: list_categories, save_category, delete_category, list_brands,
// save_brand, delete_brand.
#include "commands/catalog.h"

#include "commands/command.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "services/catalog/brands.h"
#include "services/catalog/categories.h"

namespace tdm::commands::catalog_commands {

// Answers the same rows that save_category and delete_category answer after their change, so a
// screen can treat the three results alike.
Result<std::vector<repo::Category>> list_categories(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_category_rows(*conn);
}

Result<std::vector<repo::Category>> save_category(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                                  repo::CategoryInput input) {
    // The input is moved into the check, and only the checked result `in` is saved; `input` must
    // not be read after this line. A refusal here returns before run_write is called.
    auto in = TRY(catalog::checked_category_input(std::move(input)));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Category>> {
        TRY(catalog::save_category(w.db, id, in, w.at, caller.user.id));
        // Read on w.db after the save, so the whole list already holds the new or changed
        // category.
        return repo::list_category_rows(w.db);
    });
}

Result<std::vector<repo::Category>> delete_category(AppState& state, const Caller& caller, std::int64_t id,
                                                    std::string reason) {
    auto why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Category>> {
        // The reason goes last, after the user id, whereas ledger::void_cash_entry takes it before
        // w.at; keep the order in mind when copying a call.
        TRY(catalog::delete_category(w.db, id, w.at, caller.user.id, why));
        return repo::list_category_rows(w.db);
    });
}

Result<std::vector<repo::Brand>> list_brands(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_brand_rows(*conn);
}

Result<std::vector<repo::Brand>> save_brand(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                            std::string name, bool isActive) {
    // Only `clean`, the checked text, goes to the service; the raw `name` isn't used again. The
    // limit is the shared kBrandName, and the last argument is the message key for a missing name.
    auto clean = TRY(require_text(name, text_limits::kBrandName, "errors.nameRequired"));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Brand>> {
        TRY(catalog::save_brand(w.db, id, clean, isActive, w.at, caller.user.id));
        return repo::list_brand_rows(w.db);
    });
}

Result<std::vector<repo::Brand>> delete_brand(AppState& state, const Caller& caller, std::int64_t id,
                                              std::string reason) {
    // As for categories, a delete without an acceptable reason ends before any write begins.
    auto why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Brand>> {
        TRY(catalog::delete_brand(w.db, id, w.at, caller.user.id, why));
        return repo::list_brand_rows(w.db);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // Listing needs only a session, while the four writers need canAddInventory. The writers also
    // make the product families stale, not just their own list, so product screens reload after a
    // category or brand changes. Keys follow the parameters' order, leaving out state and caller,
    // which never come from the wire.
    return {
        bind_command<&list_categories>("list_categories", kSession).reads(),
        bind_command<&save_category>("save_category", needs(access::Permission::canAddInventory), {"id", "input"})
            .writing({"categories", "productLookups", "products"}),
        bind_command<&delete_category>("delete_category", needs(access::Permission::canAddInventory), {"id", "reason"})
            .writing({"categories", "productLookups", "products"}),
        bind_command<&list_brands>("list_brands", kSession).reads(),
        bind_command<&save_brand>("save_brand", needs(access::Permission::canAddInventory), {"id", "name", "isActive"})
            .writing({"brands", "productLookups", "products"}),
        bind_command<&delete_brand>("delete_brand", needs(access::Permission::canAddInventory), {"id", "reason"})
            .writing({"brands", "productLookups", "products"}),
    };
}

}  // namespace tdm::commands::catalog_commands
