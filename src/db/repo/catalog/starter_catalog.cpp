/*
 * Inserts starter categories, products, default variants and package prices with small
 * single-purpose statements. The caller carries the ids along: a category's id goes into its
 * products, and a product's id into its variant, its package mark and its prices. Uuids and times
 * come from the caller and are not made here. The functions check that the connection is locked
 * but open no transaction, so grouping the calls is the caller's task.
 */
#include "db/repo/catalog/starter_catalog.h"

#include "db/contracts.h"

namespace tdm::repo {

namespace {

// MAX over an empty table is null, so the first category gets 1; with 40 as the highest value the
// next gets 41.
constexpr std::string_view kNextCategorySort = "SELECT COALESCE(MAX(sort_order), 0) + 1 FROM categories";
constexpr std::string_view kInsertCategory =
    "INSERT INTO categories (uuid, name, color, allow_purchase, sort_order, created_at, updated_at,\n"
    "                        created_by, updated_by)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?7)";
// ?5 fills the base, purchase and sale units alike, so a starter product begins with a single
// unit.
constexpr std::string_view kInsertProduct =
    "INSERT INTO products (uuid, kind, name, category_id, unit_id, purchase_unit_id, sale_unit_id,\n"
    "                      created_at, updated_at, created_by, updated_by)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?5, ?6, ?6, ?7, ?7)";
constexpr std::string_view kInsertDefaultVariant =
    "INSERT INTO product_variants (uuid, product_id, is_default, retail_price_paisa, created_at, updated_at)\n"
    "VALUES (?1, ?2, 1, ?3, ?4, ?4)";
constexpr std::string_view kMarkWashPackage = "INSERT OR IGNORE INTO wash_packages (product_id) VALUES (?1)";
// A second call for the same product and vehicle type overwrites the price instead of adding a
// row.
constexpr std::string_view kUpsertPackagePrice =
    "INSERT INTO package_prices (product_id, vehicle_type, price_paisa) VALUES (?1, ?2, ?3)\n"
    "ON CONFLICT(product_id, vehicle_type) DO UPDATE SET price_paisa = excluded.price_paisa";

}  // namespace

Result<std::int64_t> insert_starter_category(db::Db& db, const std::string& name, const std::string& color,
                                             bool allow_purchase, const StarterStamp& stamp) {
    TDM_REQUIRES_LOCK(db);
    // The number is read in one statement and used in the next, so the lock must be held across
    // both or two categories could get the same place.
    auto sort = TRY(db.query_int(kNextCategorySort)).value_or(1);
    TRY(db.run(kInsertCategory, stamp.uuid, name, color, allow_purchase, sort, stamp.at, stamp.user_id));
    return db.last_insert_id();
}

// Writes the product row alone. The caller must follow with insert_starter_variant, since loading
// a product without a default variant answers NotFound.
Result<std::int64_t> insert_starter_product(db::Db& db, std::string_view kind, const std::string& name,
                                            std::int64_t category_id, std::int64_t unit_id, const StarterStamp& stamp) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertProduct, stamp.uuid, kind, name, category_id, unit_id, stamp.at, stamp.user_id));
    return db.last_insert_id();
}

Result<void> insert_starter_variant(db::Db& db, const std::string& uuid, std::int64_t product_id,
                                    std::int64_t retail_price_paisa, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertDefaultVariant, uuid, product_id, retail_price_paisa, at);
}

// Repeating the call is harmless, because an existing mark is kept.
Result<void> mark_wash_package(db::Db& db, std::int64_t product_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kMarkWashPackage, product_id);
}

Result<void> set_package_price(db::Db& db, std::int64_t product_id, const std::string& vehicle_type,
                               std::int64_t price_paisa) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpsertPackagePrice, product_id, vehicle_type, price_paisa);
}

}  // namespace tdm::repo
