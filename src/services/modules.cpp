#include "services/modules.h"

namespace tdm::modules {

Result<bool> is_module_on(db::Db& db, Module module) {
    auto on = TRY(db.query_int("SELECT enabled FROM business_modules WHERE module = ?1", to_text(module)));
    return on.value_or(0) != 0;
}

Result<void> require_module(db::Db& db, Module module) {
    if (!TRY(is_module_on(db, module))) return AppError(ErrorKind::ModuleOff);
    return {};
}

}  // namespace tdm::modules
