/*
 * Writes the rows that follow from a saved invoice: tyres fitted, memberships sold or used, the
 * delivered job card, the vehicle's and customer's visits, and money collected along with the
 * bill. The functions take the caller's connection and stop at the first error, leaving earlier
 * writes in place, so the caller's transaction has to undo them. The invoice and its item rows
 * must be stored first, since their ids are written here and the vehicle update reads the items
 * back. Two recorders come in pairs: one clears what an earlier save of the invoice wrote and then
 * calls its "new" partner, which only adds.
 */
#include "services/invoice/services.h"

#include <algorithm>

#include "services/customer_balance.h"
#include "services/invoice/lookups.h"
#include "services/invoice/payments.h"
#include "services/reminders.h"
#include "util/ulid.h"

namespace tdm::invoice {
namespace {

// Closes only the open fitting at the position; where none is open it matches no row, which is not
// an error.
constexpr const char* kRemoveFittedTyre =
    "UPDATE vehicle_tyres_fitted SET removed_on = ?3, removed_by_invoice_id = ?4 "
    "WHERE vehicle_id = ?1 AND position = ?2 AND removed_on IS NULL";
constexpr const char* kFitTyre =
    "INSERT INTO vehicle_tyres_fitted (uuid, vehicle_id, invoice_id, invoice_item_id, position, variant_id, "
    "odometer_km, fitted_on, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr const char* kMembershipPlan =
    "SELECT membership_kind, membership_washes, membership_days FROM products WHERE id = ?1";
// ?10 fills both created_at and updated_at. washes_used and status are not listed, so a new
// membership starts with the table's defaults.
constexpr const char* kInsertMembership =
    "INSERT INTO memberships (uuid, customer_id, vehicle_id, plan_product_id, kind, washes_total, starts_on, "
    "ends_on, invoice_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10)";
constexpr const char* kInsertUsage =
    "INSERT INTO membership_usage (membership_id, invoice_id, invoice_item_id, used_on, count) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";
// Recounts the washes from the usage rows that are not reversed instead of adding to the old
// figure, so running it twice changes nothing but updated_at. A cancelled membership stays
// cancelled. For kind 'count' with 10 washes, 10 used gives 'used_up' and 9 gives 'active' again;
// a NULL total counts as 0 and is used up at once.
constexpr const char* kRefreshMembership =
    "UPDATE memberships SET washes_used = u.used, "
    "status = CASE WHEN status = 'cancelled' THEN status "
    "WHEN kind = 'count' AND u.used >= COALESCE(washes_total, 0) THEN 'used_up' ELSE 'active' END, "
    "updated_at = ?2 "
    "FROM (SELECT COALESCE(SUM(count), 0) AS used FROM membership_usage "
    "WHERE membership_id = ?1 AND reversed_at IS NULL) AS u WHERE memberships.id = ?1";
// The WHERE clause is the check: a card that is deleted, cancelled or tied to another invoice
// matches no row. A card already tied to this same invoice still matches, so the invoice can be
// saved again.
constexpr const char* kDeliverJobCard =
    "UPDATE job_cards SET invoice_id = ?2, status = 'delivered', updated_at = ?3 "
    "WHERE id = ?1 AND deleted_at IS NULL AND status <> 'cancelled' AND (invoice_id IS NULL OR invoice_id = ?2)";
constexpr const char* kLinkJobCard = "UPDATE invoices SET job_card_id = ?2 WHERE id = ?1";
// A NULL parameter keeps the stored value in the COALESCE columns. The last oil is the variant of
// the first line, by line_no, whose product has an oil grade; an invoice without one leaves the
// earlier oil in place.
constexpr const char* kVehicleVisit =
    "UPDATE vehicles SET last_visit_date = ?2, last_odometer_km = COALESCE(?3, last_odometer_km), "
    "interval_km = COALESCE(?4, interval_km), next_due_km = COALESCE(?5, next_due_km), "
    "expected_visit_date = COALESCE(?6, expected_visit_date), daily_km = COALESCE(?7, daily_km), "
    "last_oil_variant_id = COALESCE((SELECT it.variant_id FROM invoice_items it "
    "JOIN products p ON p.id = it.product_id WHERE it.invoice_id = ?8 AND p.oil_grade <> '' "
    "ORDER BY it.line_no LIMIT 1), last_oil_variant_id), updated_at = ?9, updated_by = ?10 WHERE id = ?1";
constexpr const char* kDeleteMileage =
    "DELETE FROM vehicle_mileage_log WHERE source_type = 'invoice' AND source_id = ?1";
constexpr const char* kInsertMileage =
    "INSERT INTO vehicle_mileage_log (vehicle_id, business_date, odometer_km, source_type, source_id, created_at) "
    "VALUES (?1, ?2, ?3, 'invoice', ?4, ?5)";
// The payment rows are marked deleted, not removed, and rows already marked keep their first
// deletion time and reason.
constexpr const char* kDropCollected =
    "UPDATE customer_payments SET deleted_at = ?2, deleted_by = ?3, delete_reason = 'invoice edited' "
    "WHERE invoice_id = ?1 AND deleted_at IS NULL";
constexpr const char* kInsertCollected =
    "INSERT INTO customer_payments (uuid, customer_id, business_date, kind, amount_paisa, payment_type_id, note, "
    "invoice_id, created_at, updated_at, created_by) "
    "VALUES (?1, ?2, ?3, 'receipt', ?4, ?5, 'Collected with invoice', ?6, ?7, ?7, ?8)";
// The first visit is set once. The later of the two dates wins for the last visit: with 2024-05-10
// stored, a bill dated 2024-05-02 leaves it alone. The inner COALESCE is needed because SQLite's
// two-argument MAX is NULL when either side is.
constexpr const char* kCustomerVisit =
    "UPDATE customers SET first_visit_date = COALESCE(first_visit_date, ?2), "
    "last_visit_date = MAX(COALESCE(last_visit_date, ?2), ?2) WHERE id = ?1";

// Text that does not parse as an instant falls back to 0, so a row still gets an id instead of
// failing.
std::string uuid_at(const std::string& now_text) { return new_ulid(parse_instant(now_text).value_or(0)); }

// Units of a membership or wash line: whole units, at least 1.
std::int64_t whole_units(std::int64_t base_qty_milli) { return std::max<std::int64_t>(base_qty_milli / 1000, 1); }

// Requires line.productId, which is read unchecked here; link_invoice_services tests it before the
// call.
Result<void> sell_memberships(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft, const BuiltLine& line,
                              const std::string& business_date, const std::string& now_text) {
    auto plan = TRY(db.prepare(kMembershipPlan));
    plan.bind_all(*line.productId);
    if (!TRY(plan.step())) return AppError::database("membership plan product missing");
    // A plan with no kind is sold as a 'count' membership.
    const std::string kind = plan.get_opt_text(0).value_or("count");
    const auto washes = plan.get_opt_int(1);
    const auto days = plan.get_opt_int(2);
    // A plan without a number of days leaves ends_on NULL.
    const auto ends_on = days ? date_plus_days(true, business_date, *days) : std::nullopt;
    // One membership row per whole unit, each with its own id: 2500 milli gives 2 rows, and 400
    // milli still gives 1.
    for (std::int64_t i = 0; i < whole_units(line.baseQtyMilli); ++i) {
        TRY(db.run(kInsertMembership, uuid_at(now_text), draft.customerId, draft.vehicleId, line.productId, kind,
                   washes, business_date, ends_on, invoice_id, now_text));
    }
    return ok();
}

}  // namespace

// Takes line i, item id i and draft line i as the same bill line, so the three lists must be in
// the same order.
Result<void> link_invoice_services(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                   const std::vector<BuiltLine>& lines, const std::vector<std::int64_t>& item_ids,
                                   const std::string& business_date, const std::string& now_text) {
    // Stops at the shortest list so that no index runs past an end.
    const std::size_t n = std::min({lines.size(), item_ids.size(), draft.lines.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const BuiltLine& line = lines[i];
        const DraftLine& typed = draft.lines[i];
        // Tyre positions are recorded only against a vehicle; without one they write nothing.
        if (draft.vehicleId) {
            for (const auto& position : typed.tyrePositions) {
                // The old tyre must be closed before the new one is inserted. The other way round,
                // the update would find the new row open at that position and close it too.
                TRY(db.run(kRemoveFittedTyre, *draft.vehicleId, position, business_date, invoice_id));
                TRY(db.run(kFitTyre, uuid_at(now_text), *draft.vehicleId, invoice_id, item_ids[i], position,
                           line.variantId, draft.odometerKm, business_date, now_text));
            }
        }
        if (line.kind == LineKind::membership && line.productId) {
            TRY(sell_memberships(db, invoice_id, draft, line, business_date, now_text));
        }
        // A package line is charged to a membership only when the draft line names one; 3000 milli
        // uses 3 washes.
        if (line.kind == LineKind::package && typed.membershipId) {
            TRY(db.run(kInsertUsage, *typed.membershipId, invoice_id, item_ids[i], business_date,
                       whole_units(line.baseQtyMilli)));
            // Comes after the usage insert because the refresh sums the usage table.
            TRY(refresh_membership_washes(db, *typed.membershipId, now_text));
        }
    }
    if (draft.jobCardId) {
        TRY(db.run(kDeliverJobCard, *draft.jobCardId, invoice_id, now_text));
        // Has to be read right after the job card update, as another statement would replace the
        // count. Zero means the update's conditions refused the card.
        if (db.changes() == 0) return AppError::validation("errors.jobCardClosed");
        TRY(db.run(kLinkJobCard, invoice_id, *draft.jobCardId));
    }
    return ok();
}

// Works from the usage rows alone, so it fits after rows are added or reversed.
Result<void> refresh_membership_washes(db::Db& db, std::int64_t membership_id, const std::string& now_text) {
    return db.run(kRefreshMembership, membership_id, now_text);
}

// For an invoice that may have been saved before: its old odometer reading goes first, or the log
// would hold two for the same invoice.
Result<void> record_vehicle_visit(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                  const BuiltInvoice& built, const std::string& business_date,
                                  const std::string& now_text, std::int64_t user_id) {
    if (!draft.vehicleId) return ok();
    TRY(db.run(kDeleteMileage, invoice_id));
    return record_new_vehicle_visit(db, invoice_id, draft, built, business_date, now_text, user_id);
}

// For an invoice with no reading in the log yet, as nothing is deleted here.
Result<void> record_new_vehicle_visit(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                      const BuiltInvoice& built, const std::string& business_date,
                                      const std::string& now_text, std::int64_t user_id) {
    if (!draft.vehicleId) return ok();
    TRY(db.run(kVehicleVisit, *draft.vehicleId, business_date, draft.odometerKm, draft.intervalKm, built.nextDueKm,
               built.expectedVisitDate, built.dailyKm, invoice_id, now_text, user_id));
    // With no odometer typed, the vehicle keeps its last reading and the log gets no row.
    if (draft.odometerKm) {
        TRY(db.run(kInsertMileage, *draft.vehicleId, business_date, *draft.odometerKm, invoice_id, now_text));
    }
    return ok();
}

// The earlier payment is dropped even when the draft now collects nothing, so an edit down to zero
// leaves no live payment behind.
Result<void> record_collected_payment(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                      const std::string& business_date, const std::string& now_text,
                                      std::int64_t user_id) {
    TRY(db.run(kDropCollected, invoice_id, now_text, user_id));
    return record_new_collected_payment(db, invoice_id, draft, business_date, now_text, user_id);
}

Result<void> record_new_collected_payment(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                          const std::string& business_date, const std::string& now_text,
                                          std::int64_t user_id) {
    // Nothing to collect, or no customer to credit, is a success without a row.
    if (draft.collectPreviousPaisa <= 0 || !draft.customerId) return ok();
    // The cash type is looked up only when the draft names no payment type.
    const std::int64_t type_id =
        draft.collectPreviousTypeId ? *draft.collectPreviousTypeId : TRY(cash_payment_type_id(db));
    return db.run(kInsertCollected, uuid_at(now_text), *draft.customerId, business_date, draft.collectPreviousPaisa,
                  type_id, invoice_id, now_text, user_id);
}

// Runs for later visits as well as the first, moving the last visit date forward and then bringing
// the balance and reminders up to date. A bill without a customer changes nothing.
Result<void> mark_first_visit(db::Db& db, std::optional<std::int64_t> customer_id, const std::string& business_date,
                              const std::string& now_text) {
    if (!customer_id) return ok();
    TRY(db.run(kCustomerVisit, *customer_id, business_date));
    TRY(balance::update_customer_balance(db, *customer_id, now_text));
    TRY(reminders::rebuild_reminder_schedule(db, *customer_id, now_text));
    return ok();
}

}  // namespace tdm::invoice
