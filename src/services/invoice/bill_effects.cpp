/*
 * Carries a bill's effects over to fitted tyres, memberships, the job card, the vehicle and the
 * customer's account, under the invoice id the caller passes in. Built lines, item ids and draft
 * lines are parallel lists, matched by index. The visit and the collected payment each have two
 * entry points: one clears what an earlier save left under the same invoice id and then calls the
 * record_new_ one, which only writes. The first failure is returned at once, so rows written
 * before it go away only when the caller rolls back its transaction.
 */
#include "services/invoice/bill_effects.h"

#include <algorithm>

#include "db/contracts.h"
#include "db/repo/invoice/bill_visits.h"
#include "db/repo/invoice/collected_receipts.h"
#include "db/repo/invoice/fitted_tyres.h"
#include "db/repo/invoice/job_card_billing.h"
#include "db/repo/invoice/memberships.h"
#include "services/catalog/payment_types.h"
#include "services/customers/customer_balance.h"
#include "services/invoice/lookups.h"
#include "services/invoice/payments.h"
#include "services/jobcards/status.h"
#include "services/ledger/reminders.h"
#include "util/ulid.h"

namespace tdm::invoice {
namespace {

// The id takes its time from the bill's own timestamp, not from the clock. Text that does not
// parse counts as instant 0 instead of failing the save.
std::string uuid_at(const std::string& now_text) { return new_ulid(parse_instant(now_text).value_or(0)); }

// Units of a membership or wash line: whole units, at least 1.
std::int64_t whole_units(std::int64_t base_qty_milli) { return std::max<std::int64_t>(base_qty_milli / 1000, 1); }

// Inserts one membership per whole unit, so a quantity of 3000 milli gives three rows that differ
// only in uuid. A quantity below 1000 still gives one. It dereferences line.productId, so the
// caller has to check that first.
Result<void> sell_memberships(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft, const BuiltLine& line,
                              const std::string& business_date, const std::string& now_text) {
    const auto plan = TRY(repo::load_membership_plan(db, *line.productId));
    repo::NewMembership row;
    row.customerId = draft.customerId;
    row.vehicleId = draft.vehicleId;
    row.planProductId = line.productId;
    row.kind = plan.kind.value_or("count");
    row.washesTotal = plan.washes;
    row.startsOn = business_date;
    // A plan without a day count gets no end date.
    row.endsOn = plan.days ? date_plus_days(true, business_date, *plan.days) : std::nullopt;
    row.invoiceId = invoice_id;
    for (std::int64_t i = 0; i < whole_units(line.baseQtyMilli); ++i) {
        row.uuid = uuid_at(now_text);
        TRY(repo::insert_membership(db, row, now_text));
    }
    return ok();
}

}  // namespace

// Handles the lines first and the job card after the loop. A closed job card is therefore noticed
// only when tyre and membership rows are already written, and the error counts on the caller's
// rollback to undo them.
Result<void> link_invoice_services(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                   const std::vector<BuiltLine>& lines, const std::vector<std::int64_t>& item_ids,
                                   const std::string& business_date, const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    // The shortest list sets the bound, so a difference in length never reads past an end; lines
    // beyond it get no tyre, membership or wash rows.
    const std::size_t n = std::min({lines.size(), item_ids.size(), draft.lines.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const BuiltLine& line = lines[i];
        const DraftLine& typed = draft.lines[i];
        if (draft.vehicleId) {
            for (const auto& position : typed.tyrePositions) {
                // The removal has to come before the insert for the same position: in the other
                // order it could take off the tyre just fitted.
                TRY(repo::remove_fitted_tyre(db, *draft.vehicleId, position, business_date, invoice_id));
                TRY(repo::insert_fitted_tyre(db,
                                             {uuid_at(now_text), *draft.vehicleId, invoice_id, item_ids[i], position,
                                              line.variantId, draft.odometerKm, business_date},
                                             now_text));
            }
        }
        if (line.kind == LineKind::membership && line.productId) {
            TRY(sell_memberships(db, invoice_id, draft, line, business_date, now_text));
        }
        if (line.kind == LineKind::package && typed.membershipId) {
            TRY(repo::insert_membership_usage(db, *typed.membershipId, invoice_id, item_ids[i], business_date,
                                              whole_units(line.baseQtyMilli)));
            // Follows the usage insert so that the refreshed figures can take the new washes into
            // account.
            TRY(repo::refresh_membership_washes(db, *typed.membershipId, now_text));
        }
    }
    if (draft.jobCardId) {
        jobcards::JobStatusChange delivery;
        delivery.jobCardId = *draft.jobCardId;
        delivery.move = jobcards::JobMove::deliver;
        delivery.invoiceId = invoice_id;
        delivery.at = now_text;
        // A false result is not a database failure: the card did not accept the move to delivered,
        // and the user gets a validation error. The link below is then never written.
        if (!TRY(jobcards::change_job_status(db, delivery))) {
            return AppError::validation("errors.jobCardClosed");
        }
        TRY(repo::link_invoice_to_job_card(db, invoice_id, *draft.jobCardId));
    }
    return ok();
}

// Deletes the mileage row first, so a bill saved again keeps one reading instead of gaining a
// second.
Result<void> record_vehicle_visit(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                  const BuiltInvoice& built, const std::string& business_date,
                                  const std::string& now_text, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    if (!draft.vehicleId) return ok();
    TRY(repo::delete_invoice_mileage(db, invoice_id));
    return record_new_vehicle_visit(db, invoice_id, draft, built, business_date, now_text, user_id);
}

Result<void> record_new_vehicle_visit(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                      const BuiltInvoice& built, const std::string& business_date,
                                      const std::string& now_text, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    if (!draft.vehicleId) return ok();
    repo::VehicleVisit visit;
    visit.vehicleId = *draft.vehicleId;
    visit.visitDate = business_date;
    visit.odometerKm = draft.odometerKm;
    visit.intervalKm = draft.intervalKm;
    visit.nextDueKm = built.nextDueKm;
    visit.expectedVisitDate = built.expectedVisitDate;
    visit.dailyKm = built.dailyKm;
    visit.invoiceId = invoice_id;
    TRY(repo::update_vehicle_visit(db, visit, now_text, user_id));
    // The vehicle's visit fields are updated with or without a reading, but a mileage row needs
    // one. Only absence is tested, so a typed 0 is recorded.
    if (draft.odometerKm) {
        TRY(repo::insert_invoice_mileage(db, *draft.vehicleId, business_date, *draft.odometerKm, invoice_id, now_text));
    }
    return ok();
}

// The old receipts are dropped before the new amount is looked at, so an edit that lowers the
// collected amount to zero still removes them and writes none.
Result<void> record_collected_payment(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                      const std::string& business_date, const std::string& now_text,
                                      std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(repo::drop_receipts_of_edited_invoice(db, invoice_id, now_text, user_id));
    return record_new_collected_payment(db, invoice_id, draft, business_date, now_text, user_id);
}

Result<void> record_new_collected_payment(db::Db& db, std::int64_t invoice_id, const InvoiceDraft& draft,
                                          const std::string& business_date, const std::string& now_text,
                                          std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    if (draft.collectPreviousPaisa <= 0 || !draft.customerId) return ok();
    // The cash type is looked up only when the draft names no payment type for the collected
    // balance.
    const std::int64_t type_id =
        draft.collectPreviousTypeId ? *draft.collectPreviousTypeId : TRY(catalog::cash_payment_type_id(db));
    return repo::insert_collected_receipt(db,
                                          {uuid_at(now_text), *draft.customerId, business_date,
                                           draft.collectPreviousPaisa, type_id, invoice_id},
                                          now_text, user_id);
}

// Despite the name, nothing here tests for earlier visits: each call with a customer runs all
// three steps.
Result<void> mark_first_visit(db::Db& db, std::optional<std::int64_t> customer_id, const std::string& business_date,
                              const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    if (!customer_id) return ok();
    TRY(repo::update_customer_visit_dates(db, *customer_id, business_date));
    TRY(balance::update_customer_balance(db, *customer_id, now_text));
    TRY(reminders::rebuild_reminder_schedule(db, *customer_id, now_text));
    return ok();
}

}  // namespace tdm::invoice
