#include "services/invoice/lookups.h"

#include <algorithm>

#include "services/reminders.h"

namespace tdm::invoice {
namespace {

constexpr const char* kPackagePrice =
    "SELECT price_paisa FROM package_prices WHERE product_id = ?1 AND vehicle_type = ?2";
constexpr const char* kIsMembershipProduct = "SELECT membership_kind IS NOT NULL FROM products WHERE id = ?1";
constexpr const char* kMembershipRow =
    "SELECT customer_id, kind, washes_total, ends_on, status FROM memberships WHERE id = ?1";
constexpr const char* kMembershipWashesUsed =
    "SELECT COALESCE(SUM(count), 0) FROM membership_usage "
    "WHERE membership_id = ?1 AND reversed_at IS NULL AND COALESCE(invoice_id, 0) <> COALESCE(?2, -1)";
constexpr const char* kQtyOnInvoice =
    "SELECT COALESCE(SUM(qty_milli), 0) FROM invoice_items "
    "WHERE invoice_id = ?1 AND variant_id = ?2 AND kind IN ('product', 'buyback')";
constexpr const char* kHasTyreSpecs = "SELECT EXISTS(SELECT 1 FROM tyre_specs WHERE product_id = ?1)";
constexpr const char* kDefaultWarehouse = "SELECT id FROM warehouses WHERE is_default = 1";
constexpr const char* kStaffExists = "SELECT EXISTS(SELECT 1 FROM staff WHERE id = ?1 AND deleted_at IS NULL)";
constexpr const char* kVehicleOwner =
    "SELECT customer_id, last_odometer_km FROM vehicles WHERE id = ?1 AND deleted_at IS NULL";
constexpr const char* kEarliestReading =
    "SELECT business_date, odometer_km FROM vehicle_mileage_log "
    "WHERE vehicle_id = ?1 AND business_date >= date(?2, '-365 days') AND business_date <= date(?2, '-7 days') "
    "AND NOT (source_type = 'invoice' AND source_id IS ?3) ORDER BY business_date, id LIMIT 1";
constexpr const char* kVehicleDailyKm = "SELECT daily_km FROM vehicles WHERE id = ?1";

constexpr std::int64_t kDefaultDailyKm = 50;
constexpr std::int64_t kMaxDailyKm = 2000;

// A full "YYYY-MM-DD" text as a date (leading_date takes any longer text too).
std::optional<reminders::Date> exact_date(const std::string& text) {
    if (text.size() != 10) return std::nullopt;
    return reminders::leading_date(text);
}

}  // namespace

Result<std::vector<SaleUnitPrice>> sale_unit_prices(db::Db& db, std::int64_t product_id, std::int64_t base_unit_id,
                                                    std::int64_t retail_paisa,
                                                    std::optional<std::int64_t> discounted_paisa) {
    const auto packs = TRY(stock::product_unit_conversions(db, product_id, base_unit_id));
    const auto choices = TRY(stock::unit_choices(db, product_id, retail_paisa, false));
    const auto priced = TRY(stock::discounted_unit_prices(choices, packs, discounted_paisa));
    std::vector<SaleUnitPrice> out;
    out.reserve(priced.size());
    for (const auto& p : priced) out.push_back({p.choice, p.discountedPricePaisa});
    return out;
}

Result<std::optional<std::int64_t>> package_price(db::Db& db, std::int64_t product_id, const std::string& vehicle_type) {
    return db.query_int(kPackagePrice, product_id, vehicle_type);
}

Result<std::optional<bool>> is_membership_product(db::Db& db, std::int64_t product_id) {
    const auto flag = TRY(db.query_int(kIsMembershipProduct, product_id));
    if (!flag) return std::optional<bool>();
    return std::optional<bool>(*flag != 0);
}

Result<std::optional<MembershipFacts>> membership_row(db::Db& db, std::int64_t membership_id) {
    auto stmt = TRY(db.prepare(kMembershipRow));
    stmt.bind_all(membership_id);
    if (!TRY(stmt.step())) return std::optional<MembershipFacts>();
    MembershipFacts facts;
    facts.customerId = stmt.get_opt_int(0);
    facts.kind = stmt.get_text(1);
    facts.washesTotal = stmt.get_opt_int(2);
    facts.endsOn = stmt.get_opt_text(3);
    facts.status = stmt.get_text(4);
    return std::optional<MembershipFacts>(std::move(facts));
}

Result<std::int64_t> membership_washes_used(db::Db& db, std::int64_t membership_id,
                                            std::optional<std::int64_t> editing_invoice_id) {
    return TRY(db.query_int(kMembershipWashesUsed, membership_id, editing_invoice_id)).value_or(0);
}

Result<std::int64_t> qty_on_edited_invoice(db::Db& db, std::int64_t invoice_id, std::int64_t variant_id) {
    return TRY(db.query_int(kQtyOnInvoice, invoice_id, variant_id)).value_or(0);
}

Result<bool> has_tyre_specs(db::Db& db, std::int64_t product_id) {
    return TRY(db.query_int(kHasTyreSpecs, product_id)).value_or(0) != 0;
}

Result<std::int64_t> default_warehouse_id(db::Db& db) {
    const auto id = TRY(db.query_int(kDefaultWarehouse));
    if (!id) return AppError::database("no default warehouse");
    return *id;
}

Result<bool> staff_exists(db::Db& db, std::int64_t staff_id) {
    return TRY(db.query_int(kStaffExists, staff_id)).value_or(0) != 0;
}

Result<std::optional<VehicleOwnerFacts>> vehicle_customer_and_odometer(db::Db& db, std::int64_t vehicle_id) {
    auto stmt = TRY(db.prepare(kVehicleOwner));
    stmt.bind_all(vehicle_id);
    if (!TRY(stmt.step())) return std::optional<VehicleOwnerFacts>();
    return std::optional<VehicleOwnerFacts>(VehicleOwnerFacts{stmt.get_opt_int(0), stmt.get_opt_int(1)});
}

Result<std::optional<std::int64_t>> estimate_daily_km(db::Db& db, std::int64_t vehicle_id,
                                                      const std::string& business_date, std::int64_t odometer_km,
                                                      std::optional<std::int64_t> editing_invoice_id) {
    auto reading = TRY(db.prepare(kEarliestReading));
    reading.bind_all(vehicle_id, business_date, editing_invoice_id);
    if (TRY(reading.step())) {
        const auto logged_on = exact_date(reading.get_text(0));
        const auto today = exact_date(business_date);
        const std::int64_t logged_km = reading.get_int(1);
        if (logged_on && today && logged_km < odometer_km) {
            const std::int64_t days = (*today - *logged_on).count();
            if (days >= 1) {
                const std::int64_t per_day = (odometer_km - logged_km) / days;
                return std::optional<std::int64_t>(std::clamp<std::int64_t>(per_day, 1, kMaxDailyKm));
            }
        }
    }
    auto vehicle = TRY(db.prepare(kVehicleDailyKm));
    vehicle.bind_all(vehicle_id);
    if (!TRY(vehicle.step())) return std::optional<std::int64_t>();
    const auto own = vehicle.get_opt_int(0);
    return std::optional<std::int64_t>(own && *own > 0 ? *own : kDefaultDailyKm);
}

std::optional<std::string> expected_visit_date(const std::string& business_date, std::int64_t interval_km,
                                               std::int64_t km_per_day) {
    const std::int64_t days = interval_km / std::max<std::int64_t>(km_per_day, 1);
    if (days - 2 <= 0) return std::nullopt;
    return date_plus_days(true, business_date, days - 2);
}

std::optional<std::string> date_plus_days(bool compute, const std::string& date, std::int64_t days) {
    if (!compute) return std::nullopt;
    const auto start = exact_date(date);
    if (!start) return std::nullopt;
    const auto end = reminders::add_days(*start, days);
    if (!end) return std::nullopt;
    return reminders::date_text(*end);
}

}  // namespace tdm::invoice
