// How much catalogue the shop has, as the business profile screen shows it next to the modules:
// live categories, live products of each kind and active free services. Reads only.
// REQUIRES: connection locked.
#pragma once

#include <cstdint>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

Result<std::int64_t> count_live_categories(db::Db& db);
Result<std::int64_t> count_live_stock_products(db::Db& db);
Result<std::int64_t> count_live_service_products(db::Db& db);
Result<std::int64_t> count_live_package_products(db::Db& db);
Result<std::int64_t> count_active_free_services(db::Db& db);

}  // namespace tdm::repo
