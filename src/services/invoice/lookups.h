// The read-only facts building a sale needs for its lines and its vehicle: unit prices of a
// variant, wash-package prices, memberships, what an edited invoice already took, tyre
// specifications, staff, the vehicle's owner and mileage, and the selling warehouse.
//
// REQUIRES (all): the caller holds the connection lock (and, when saving, runs inside its write
// transaction). Nothing here writes. A missing row gives an empty answer where said; every other
// database failure is returned as a database error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "core/result.h"
#include "services/stock/units.h"

namespace tdm::invoice {

// One unit a line may be sold in, with its discounted price per that unit.
struct SaleUnitPrice {
    stock::UnitChoice choice;
    std::optional<std::int64_t> discountedPricePaisa;
};
// The units a variant of a product with pack units may be sold in, priced from its retail and
// discounted price, base unit first.
Result<std::vector<SaleUnitPrice>> sale_unit_prices(db::Db& db, std::int64_t product_id, std::int64_t base_unit_id,
                                                    std::int64_t retail_paisa,
                                                    std::optional<std::int64_t> discounted_paisa);

Result<std::optional<std::int64_t>> package_price(db::Db& db, std::int64_t product_id, const std::string& vehicle_type);
Result<std::optional<bool>> is_membership_product(db::Db& db, std::int64_t product_id);

struct MembershipFacts {
    std::optional<std::int64_t> customerId;
    std::string kind;  // 'count' or 'period'
    std::optional<std::int64_t> washesTotal;
    std::optional<std::string> endsOn;
    std::string status;  // 'active', 'used_up', 'expired', 'cancelled'
};
Result<std::optional<MembershipFacts>> membership_row(db::Db& db, std::int64_t membership_id);
// Washes used so far that are not reversed, leaving out the edited invoice's own use.
Result<std::int64_t> membership_washes_used(db::Db& db, std::int64_t membership_id,
                                            std::optional<std::int64_t> editing_invoice_id);

// What the invoice's product and buy-back lines of the variant moved (buy-back counting negative).
Result<std::int64_t> qty_on_edited_invoice(db::Db& db, std::int64_t invoice_id, std::int64_t variant_id);
Result<bool> has_tyre_specs(db::Db& db, std::int64_t product_id);
// The selling warehouse; a shop without a default warehouse is a database error.
Result<std::int64_t> default_warehouse_id(db::Db& db);
// False for a deleted staff member.
Result<bool> staff_exists(db::Db& db, std::int64_t staff_id);

struct VehicleOwnerFacts {
    std::optional<std::int64_t> customerId;
    std::optional<std::int64_t> lastOdometerKm;
};
// Empty for a missing or deleted vehicle.
Result<std::optional<VehicleOwnerFacts>> vehicle_customer_and_odometer(db::Db& db, std::int64_t vehicle_id);

// Km per day from the mileage log (1..2000), else the vehicle's own figure, else 50; empty when
// the vehicle row does not exist at the fallback.
Result<std::optional<std::int64_t>> estimate_daily_km(db::Db& db, std::int64_t vehicle_id,
                                                      const std::string& business_date, std::int64_t odometer_km,
                                                      std::optional<std::int64_t> editing_invoice_id);
// The business date plus (interval / km per day - 2) days; none when that is 0 or less.
std::optional<std::string> expected_visit_date(const std::string& business_date, std::int64_t interval_km,
                                               std::int64_t km_per_day);

// The date `days` after a "YYYY-MM-DD" text; none when not asked, when the text is no date or
// when the result leaves the years 0..9999.
std::optional<std::string> date_plus_days(bool compute, const std::string& date, std::int64_t days);

}  // namespace tdm::invoice
