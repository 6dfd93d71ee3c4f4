// The shop's lookup lists: list_warehouses, save_warehouse, list_payment_types,
// save_payment_type, list_free_services, save_free_service.
//
// All three lists are admin-kept, never deleted, and every save writes one "save" audit entry
// with the values as sent; a new row always starts active.
#include "commands/lookups.h"

#include "commands/command.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "services/catalog/free_services.h"
#include "services/catalog/payment_types.h"
#include "services/catalog/warehouses.h"
#include "services/modules.h"

namespace tdm::commands::lookups_commands {

// The list comes back as the repository reads it; nothing here filters out inactive rows. conn is
// a local, so it is held until the read has finished.
Result<std::vector<repo::Warehouse>> list_warehouses(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_warehouses(*conn);
}

// Answers the whole warehouse list, not just the saved row, so the page can replace its copy with
// one result. The name is checked first, then the save and the re-read run one after the other
// inside run_write.
Result<std::vector<repo::Warehouse>> save_warehouse(AppState& state, const Caller& caller,
                                                    std::optional<std::int64_t> id, std::string name, bool isActive) {
    // A missing or overlong name returns here, before run_write is entered. The lambda uses clean,
    // not name, so what gets stored is the checked text.
    auto clean = TRY(require_text(name, text_limits::kWarehouseName, "errors.nameRequired"));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Warehouse>> {
        // TRY inside the lambda returns from the lambda, not from the command: a failed save
        // becomes the result run_write receives, and the list below is not read.
        TRY(catalog::save_warehouse(w.db, id, clean, isActive, w.at, caller.user.id));
        // Read through w.db, the handle the save has just written to, so the answer includes the
        // new or changed row.
        return repo::list_warehouses(w.db);
    });
}

Result<std::vector<repo::PaymentType>> list_payment_types(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_payment_types(*conn);
}

// Same path as save_warehouse, with one more flag: isCash goes to the service as sent, for an
// existing payment type as well as a new one.
Result<std::vector<repo::PaymentType>> save_payment_type(AppState& state, const Caller& caller,
                                                         std::optional<std::int64_t> id, std::string name, bool isCash,
                                                         bool isActive) {
    auto clean = TRY(require_text(name, text_limits::kPaymentTypeName, "errors.nameRequired"));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::PaymentType>> {
        TRY(catalog::save_payment_type(w.db, id, clean, isCash, isActive, w.at, caller.user.id));
        return repo::list_payment_types(w.db);
    });
}

Result<std::vector<repo::FreeService>> list_free_services(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_free_services(*conn);
}

// sortOrder is handed on exactly as sent; this function checks only the name, so any rule on the
// order's range would have to come from the service.
Result<std::vector<repo::FreeService>> save_free_service(AppState& state, const Caller& caller,
                                                         std::optional<std::int64_t> id, std::string name,
                                                         std::int64_t sortOrder, bool isActive) {
    auto clean = TRY(require_text(name, text_limits::kFreeServiceName, "errors.nameRequired"));
    // Module::services is named here, which the other two saves do not do. list_free_services
    // makes no module check of its own, so reading the list and changing it are gated differently.
    return run_write(state, caller, Module::services, [&](WriteScope& w) -> Result<std::vector<repo::FreeService>> {
        TRY(catalog::save_free_service(w.db, id, clean, sortOrder, isActive, w.at, caller.user.id));
        return repo::list_free_services(w.db);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // The names in braces stand for the parameters after state and caller, in the same order:
    // save_warehouse takes id, name, isActive and lists "id", "name", "isActive". Reordering a
    // signature means reordering its names too. The lists are open to a session, the saves need an
    // admin.
    return {
        bind_command<&list_warehouses>("list_warehouses", kSession).reads(),
        bind_command<&save_warehouse>("save_warehouse", kAdmin, {"id", "name", "isActive"})
            .writing({"warehouses", "posContext", "productLookups", "stock"}),
        bind_command<&list_payment_types>("list_payment_types", kSession).reads(),
        bind_command<&save_payment_type>("save_payment_type", kAdmin, {"id", "name", "isCash", "isActive"})
            .writing({"paymentTypes", "posContext"}),
        bind_command<&list_free_services>("list_free_services", kSession).reads(),
        bind_command<&save_free_service>("save_free_service", kAdmin, {"id", "name", "sortOrder", "isActive"})
            .writing({"freeServices", "visitSummary"}),
    };
}

}  // namespace tdm::commands::lookups_commands
