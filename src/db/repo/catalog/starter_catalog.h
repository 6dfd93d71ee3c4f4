// The starting catalogue an industry profile writes (services/industries/defaults.h): its
// categories, its service and package products each with one default variant, the packages' wash
// marks and per-vehicle prices. Inserts only what the caller found missing; it never edits a row
// the shop made. The unit they are counted in is found with unit_id_by_code (categories.h).
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// Who writes a starting row and when; `uuid` is the new row's.
struct StarterStamp {
    std::string uuid;
    const std::string& at;
    std::optional<std::int64_t> user_id;
};

// Inserts the category after every other one in sort order; answers its id.
Result<std::int64_t> insert_starter_category(db::Db& db, const std::string& name, const std::string& color,
                                             bool allow_purchase, const StarterStamp& stamp);

// Inserts a product of the kind counted, bought and sold in the unit; answers its id. It has no
// variant until insert_starter_variant gives it its default one.
Result<std::int64_t> insert_starter_product(db::Db& db, std::string_view kind, const std::string& name,
                                            std::int64_t category_id, std::int64_t unit_id, const StarterStamp& stamp);
Result<void> insert_starter_variant(db::Db& db, const std::string& uuid, std::int64_t product_id,
                                    std::int64_t retail_price_paisa, const std::string& at);

// Marks the package product a wash package; a second mark changes nothing.
Result<void> mark_wash_package(db::Db& db, std::int64_t product_id);
// Sets the package's price for the vehicle type, replacing one set before.
Result<void> set_package_price(db::Db& db, std::int64_t product_id, const std::string& vehicle_type,
                               std::int64_t price_paisa);

}  // namespace tdm::repo
