// The three checks a stock operation makes of the warehouse it was given. Each has one meaning:
//
//   existing_warehouse           the id names a warehouse, active or not (reading lists and logs,
//                                adjusting and opening packs in a warehouse that still holds stock)
//   active_warehouse             the id names an active warehouse (moving stock between warehouses,
//                                exporting and importing branch files)
//   active_warehouse_module_on   an active warehouse, and one other than the main warehouse only
//                                while the "warehouses" module is on (goods received from suppliers)
//
// With no id, all three answer the main (default) warehouse without looking at its active flag;
// a shop without one is a database fault. A refused id is Validation "errors.warehouse"; the third
// check answers ModuleOff for a non-main warehouse while the module is off.
// REQUIRES: connection locked; reads only.
#pragma once

#include <cstdint>
#include <optional>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::stock {

// The id of the main warehouse.
Result<std::int64_t> main_warehouse_id(db::Db& db);

Result<std::int64_t> existing_warehouse(db::Db& db, std::optional<std::int64_t> warehouse_id);
Result<std::int64_t> active_warehouse(db::Db& db, std::optional<std::int64_t> warehouse_id);
Result<std::int64_t> active_warehouse_module_on(db::Db& db, std::optional<std::int64_t> warehouse_id);

}  // namespace tdm::stock
