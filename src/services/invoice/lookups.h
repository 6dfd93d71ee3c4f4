// The read-only facts building a sale needs for its lines and its vehicle: unit prices of a
// variant, staff, the vehicle's owner and mileage with the expected next visit, and the selling
// warehouse. The line facts read as they are stored come from db/repo/invoice/sale_line_facts.h.
//
// REQUIRES (all): connection locked (and a save's write transaction open when saving). Nothing here
// writes. A missing row gives an empty answer where said; every other database failure is returned
// as a database error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/invoice/sale_party_facts.h"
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
