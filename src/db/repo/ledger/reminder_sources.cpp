/*
 * Gathers the raw facts from which reminders can be worked out: visits, tyre and rotation work,
 * products sold with a reminder, dormant customers and unpaid balances. Each function pairs one
 * query with a small row reader and hands both to the same helper, together with the condition
 * that limits the read to one customer. Without a customer the queries cover the whole shop.
 * Deleted customers are left out everywhere, and no due date is calculated here; the readers pass
 * on dates, distances and balances as stored.
 */
#include "db/repo/ledger/reminder_sources.h"

#include "db/contracts.h"
#include "db/repo/ledger/shop_or_customer_rows.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// The last visit must be present because the reader takes it as a plain text, while the expected
// date and next km may be NULL.
constexpr const char* kServiceSources =
    "SELECT v.id, c.id, v.last_visit_date, v.expected_visit_date, v.next_due_km "
    "FROM vehicles v JOIN customers c ON c.id = v.customer_id "
    "WHERE v.deleted_at IS NULL AND v.is_active = 1 AND v.last_visit_date IS NOT NULL "
    "AND c.deleted_at IS NULL AND (?1 IS NULL OR c.id = ?1) "
    "ORDER BY v.id";

// The vehicle's latest invoice with an odometer reading and a tyre or rotation line.
constexpr const char* kRotationSources =
    "SELECT v.id, c.id, v.daily_km, i.id, i.business_date, i.odometer_km "
    "FROM vehicles v JOIN customers c ON c.id = v.customer_id "
    "JOIN invoices i ON i.id = ("
    "  SELECT i2.id FROM invoices i2 "
    "  WHERE i2.vehicle_id = v.id AND i2.deleted_at IS NULL AND i2.odometer_km IS NOT NULL "
    "  AND EXISTS (SELECT 1 FROM invoice_items it LEFT JOIN products p ON p.id = it.product_id "
    "              WHERE it.invoice_id = i2.id "
    "              AND (EXISTS (SELECT 1 FROM tyre_specs ts WHERE ts.product_id = it.product_id) "
    "                   OR lower(COALESCE(p.name, it.description)) LIKE '%rotat%')) "
    "  ORDER BY i2.business_date DESC, i2.id DESC LIMIT 1) "
    "WHERE v.deleted_at IS NULL AND v.is_active = 1 AND c.deleted_at IS NULL AND (?1 IS NULL OR c.id = ?1) "
    "ORDER BY v.id";

// A line is left out when a later line of the same product was sold to the same customer for the
// same vehicle (no vehicle counts as vehicle 0 on both sides).
constexpr const char* kProductSources =
    "SELECT it.id, c.id, i.vehicle_id, it.product_id, i.business_date, it.reminder_due_date, "
    "it.reminder_due_km, i.odometer_km, v.daily_km "
    "FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id "
    "JOIN customers c ON c.id = i.customer_id "
    "LEFT JOIN vehicles v ON v.id = i.vehicle_id "
    "WHERE it.product_id IS NOT NULL "
    "AND (it.reminder_due_date IS NOT NULL OR it.reminder_due_km IS NOT NULL) "
    "AND i.deleted_at IS NULL AND c.deleted_at IS NULL "
    "AND NOT EXISTS (SELECT 1 FROM invoice_items it2 JOIN invoices i2 ON i2.id = it2.invoice_id "
    "  WHERE it2.product_id = it.product_id AND i2.deleted_at IS NULL AND i2.customer_id = i.customer_id "
    "  AND COALESCE(i2.vehicle_id, 0) = COALESCE(i.vehicle_id, 0) "
    "  AND (i2.business_date > i.business_date OR (i2.business_date = i.business_date AND it2.id > it.id))) "
    "AND (?1 IS NULL OR c.id = ?1) "
    "ORDER BY it.id";

// Inactive customers are skipped here, unlike in the credit query below.
constexpr const char* kDormantSources =
    "SELECT c.id, c.last_visit_date FROM customers c "
    "WHERE c.deleted_at IS NULL AND c.is_active = 1 AND c.last_visit_date IS NOT NULL "
    "AND (?1 IS NULL OR c.id = ?1) ORDER BY c.id";

// Only a balance above zero counts, so a settled or negative one gives no row. Activity is not
// checked: an inactive customer who still owes is listed.
constexpr const char* kCreditSources =
    "SELECT c.id, c.balance_paisa FROM customers c "
    "WHERE c.deleted_at IS NULL AND c.balance_paisa > 0 AND (?1 IS NULL OR c.id = ?1) ORDER BY c.id";

}  // namespace

Result<std::vector<ServiceSource>> service_sources(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_REQUIRES_LOCK(db);
    // The join makes v.customer_id equal to c.id, so this condition selects the same customer as
    // the c.id test inside the query.
    return rows_of_shop_or_customer<ServiceSource>(
        db, kServiceSources, customer,
        [](db::RowReader& r) {
            return ServiceSource{r.integer(), r.integer(), r.text(), r.opt_text(), r.opt_integer()};
        },
        "v.customer_id = ?1");
}

Result<std::vector<RotationSource>> rotation_sources(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_REQUIRES_LOCK(db);
    // The odometer test sits inside the subquery, so a newer invoice without a reading is passed
    // over in favour of an older one that has it. A vehicle with no fitting invoice drops out
    // through the inner join. That is also why the invoice id and reading are read as plain
    // integers, while daily km stays optional.
    return rows_of_shop_or_customer<RotationSource>(
        db, kRotationSources, customer,
        [](db::RowReader& r) {
            return RotationSource{r.integer(), r.integer(), r.opt_integer(), r.integer(), r.text(), r.integer()};
        },
        "v.customer_id = ?1");
}

Result<std::vector<ProductSource>> product_sources(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_REQUIRES_LOCK(db);
    return rows_of_shop_or_customer<ProductSource>(
        db, kProductSources, customer,
        [](db::RowReader& r) {
            // Vehicle and daily km are optional because a sale need not name a vehicle. Either
            // reminder value may be absent, but the query guarantees at least one of them.
            return ProductSource{r.integer(),  r.integer(),     r.opt_integer(), r.integer(),    r.text(),
                                 r.opt_text(), r.opt_integer(), r.opt_integer(), r.opt_integer()};
        },
        "i.customer_id = ?1");
}

Result<std::vector<DormantSource>> dormant_sources(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_REQUIRES_LOCK(db);
    return rows_of_shop_or_customer<DormantSource>(
        db, kDormantSources, customer,
        [](db::RowReader& r) {
            return DormantSource{r.integer(), r.text()};
        },
        "c.id = ?1");
}

Result<std::vector<CreditSource>> credit_sources(db::Db& db, std::optional<std::int64_t> customer) {
    TDM_REQUIRES_LOCK(db);
    return rows_of_shop_or_customer<CreditSource>(
        db, kCreditSources, customer,
        [](db::RowReader& r) {
            return CreditSource{r.integer(), r.integer()};
        },
        "c.id = ?1");
}

}  // namespace tdm::repo
