/*
 * Works out the module set that one switch leads to, then stores and audits it as a whole.
 */
#include "services/industries/module_switch.h"

#include "db/contracts.h"
#include "services/audit.h"

namespace tdm::industries {

Result<void> switch_module(db::Db& db, Module module, bool enabled, std::int64_t admin_id, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    auto before = TRY(modules::enabled_modules(db));
    auto after = modules::toggle_module(before, module, enabled);
    // Whole sets are compared because toggle_module follows requirements and may move other
    // modules too. Both full sets go into the audit, so those side effects can be read there.
    if (after == before) return tdm::ok();
    TRY(modules::apply_module_set(db, after, at, admin_id));
    return audit::append_audit(db, audit::AuditRecord{at, admin_id, enabled ? "module_on" : "module_off",
                                                      "business_profile", std::string(to_text(module)),
                                                      modules::module_set_json(before), modules::module_set_json(after),
                                                      std::nullopt});
}

}  // namespace tdm::industries
