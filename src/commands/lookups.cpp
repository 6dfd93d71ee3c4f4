// The shop's lookup lists: list_warehouses, save_warehouse, list_payment_types,
// save_payment_type, list_free_services, save_free_service.
//
// All three lists are admin-kept, never deleted, and every save writes one "save" audit entry
// with the values as sent; a new row always starts active.
#include "commands/lookups.h"

#include <algorithm>

#include "commands/write.h"
#include "core/text_checks.h"
#include "services/audit.h"
#include "services/modules.h"
#include "util/text.h"

namespace tdm::commands::lookups {

namespace {

Result<void> audit_save(WriteScope& w, const char* entity, std::int64_t id, Json after) {
    return w.audit({"save", entity, id, std::nullopt, std::move(after), std::nullopt});
}

}  // namespace

Result<std::vector<repo::Warehouse>> list_warehouses(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_warehouse_rows(*conn);
}

Result<std::vector<repo::Warehouse>> save_warehouse(AppState& state, const Caller& caller,
                                                    std::optional<std::int64_t> id, std::string name, bool isActive) {
    auto clean = TRY(require_text(name, text_limits::kWarehouseName, "errors.nameRequired"));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::Warehouse>> {
        if (TRY(repo::warehouse_name_taken(w.db, clean, id))) return AppError::validation("errors.warehouseTaken");
        std::int64_t warehouse_id;
        if (id) {
            TRY(repo::update_warehouse(w.db, *id, clean, isActive, w.at));
            warehouse_id = *id;
        } else {
            // Only adding a warehouse needs the module; renaming and switching never do.
            TRY(modules::require_module(w.db, Module::warehouses));
            warehouse_id = TRY(repo::insert_warehouse(w.db, clean, w.at));
        }
        TRY(audit_save(w, "warehouse", warehouse_id, Json{{"isActive", isActive}, {"name", clean}}));
        return repo::list_warehouse_rows(w.db);
    });
}

Result<std::vector<repo::PaymentType>> list_payment_types(AppState& state) {
    auto conn = state.lock_db();
    return repo::load_payment_types(*conn);
}

Result<std::vector<repo::PaymentType>> save_payment_type(AppState& state, const Caller& caller,
                                                         std::optional<std::int64_t> id, std::string name, bool isCash,
                                                         bool isActive) {
    auto clean = TRY(require_text(name, text_limits::kPaymentTypeName, "errors.nameRequired"));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::PaymentType>> {
        auto types = TRY(repo::load_payment_types(w.db));
        bool clash = std::any_of(types.begin(), types.end(), [&](const repo::PaymentType& t) {
            return text::equal_ignoring_ascii_case(t.name, clean) && (!id || t.id != *id);
        });
        if (clash) return AppError::validation("errors.paymentTypeTaken");
        std::int64_t type_id;
        if (id) {
            bool stored =
                std::any_of(types.begin(), types.end(), [&](const repo::PaymentType& t) { return t.id == *id; });
            if (!stored) return AppError::not_found();
            // Built-in types keep their cash flag and stay active; the store sees to it.
            TRY(repo::update_payment_type(w.db, *id, clean, isCash, isActive, w.at));
            type_id = *id;
        } else {
            auto code = repo::derive_payment_type_code(clean, types);
            type_id = TRY(repo::insert_payment_type(w.db, code, clean, isCash, w.at));
        }
        TRY(audit_save(w, "payment_type", type_id, Json{{"isActive", isActive}, {"isCash", isCash}, {"name", clean}}));
        return repo::load_payment_types(w.db);
    });
}

Result<std::vector<repo::FreeService>> list_free_services(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_free_service_rows(*conn);
}

Result<std::vector<repo::FreeService>> save_free_service(AppState& state, const Caller& caller,
                                                         std::optional<std::int64_t> id, std::string name,
                                                         std::int64_t sortOrder, bool isActive) {
    auto clean = TRY(require_text(name, text_limits::kFreeServiceName, "errors.nameRequired"));
    return run_write(state, caller, Module::services, [&](WriteScope& w) -> Result<std::vector<repo::FreeService>> {
        std::int64_t service_id;
        if (id) {
            // A move or a switch resends the row's own name: names are checked on create only.
            TRY(repo::update_free_service(w.db, *id, clean, sortOrder, isActive, w.at));
            service_id = *id;
        } else {
            if (TRY(repo::free_service_name_taken(w.db, clean))) {
                return AppError::validation("errors.freeServiceTaken");
            }
            auto stored = TRY(repo::list_free_service_rows(w.db));
            service_id =
                TRY(repo::insert_free_service(w.db, clean, static_cast<std::int64_t>(stored.size()) + 1, w.at));
        }
        TRY(audit_save(w, "free_service", service_id, Json{{"isActive", isActive}, {"name", clean}}));
        return repo::list_free_service_rows(w.db);
    });
}

}  // namespace tdm::commands::lookups
