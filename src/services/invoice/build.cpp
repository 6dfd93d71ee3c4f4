/*
 * Turns a draft into a priced and checked bill, in steps that feed one another. Resolved lines
 * supply the amounts for the totals, and the coupon and loyalty step works on those. The resulting
 * total, the customer's balance and the exchange credit shape the payments, and what the payments
 * leave open is the credit that the limit and promissory date checks look at. A failed check
 * returns at once, while warnings gather in the BuiltInvoice and let the build go on.
 */
#include "services/invoice/build.h"

#include <algorithm>
#include <set>

#include "core/calendar.h"
#include "core/entry_bounds.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/access/permissions.h"
#include "db/repo/invoice/invoices.h"
#include "db/repo/invoice/sale_party_facts.h"
#include "db/repo/settings.h"
#include "db/repo/staff.h"
#include "services/customers/customer_balance.h"
#include "services/invoice/lookups.h"
#include "services/modules.h"
#include "services/stock/warehouse_checks.h"
#include "util/text.h"

namespace tdm::invoice {
namespace {

// All four limits are inclusive: the checks refuse only what lies above them. The larger interval
// applies when the tyre_specs module is on.
constexpr std::int64_t kMaxOdometerKm = 5'000'000;
constexpr std::int64_t kMaxIntervalKm = 15'000;
constexpr std::int64_t kMaxIntervalKmTyres = 100'000;
constexpr std::size_t kMaxServiceMen = 2;

AppError invalid(const char* key) { return AppError::validation(key); }

// Called only once the draft is seen to use the module, so a bill without a vehicle or GST passes
// with those modules switched off.
Result<void> require(const modules::ModuleSet& on, Module module) {
    if (!on.count(module)) return AppError(ErrorKind::ModuleOff);
    return ok();
}

// Spaces alone count as nothing, so they cannot stand in for a tax number on a GST invoice.
bool blank(const std::string& text) { return text::trim(text).empty(); }

// The user's discount limit (not for admins): itemised + line + invoice discount, before coupon
// and loyalty.
Result<void> check_discount_limit(db::Db& db, std::int64_t user_id, Role role, const Totals& totals) {
    if (role == Role::admin) return ok();
    const auto permissions = TRY(repo::load_permissions(db, user_id));
    // Held in 128 bits so that the multiplication by 10,000 below cannot overflow.
    const __int128 given = totals.userDiscountPaisa;
    bool over = false;
    // Over means strictly above, so a discount equal to the limit passes. A limit kind that is
    // neither amount nor percent leaves `over` false and limits nothing.
    if (permissions.maxDiscountKind == DiscountLimitKind::amount) {
        over = given > permissions.maxDiscountValue;
    } else if (permissions.maxDiscountKind == DiscountLimitKind::percent) {
        // The percent limit is in hundredths of a percent, and cross-multiplying avoids any
        // rounding. With a limit of 1000 (10%) and a gross of 50,000 paisa, a discount of 5,000
        // gives 50,000,000 on both sides and passes, while 5,001 is refused. A negative gross
        // counts as 0, so any discount above 0 is then over.
        over = given * 10'000 >
               static_cast<__int128>(std::max<std::int64_t>(totals.grossPaisa, 0)) * permissions.maxDiscountValue;
    }
    if (over) return invalid("errors.discountOverLimit");
    return ok();
}

// Exchange credit first, then cash for a sale paid in full, else the typed lines; then the
// store-credit and payment-type checks. REQUIRES: the exchange credit is not negative.
Result<std::vector<PaymentLine>> assemble_payments(const ShopPaymentTypes& types, const InvoiceDraft& draft,
                                                   std::int64_t total, const std::optional<std::int64_t>& customer_id,
                                                   std::int64_t advance, BuiltInvoice& built) {
    // Needed even without exchange credit, because the typed lines are compared with it below.
    const std::int64_t exchange_type = TRY(types.exchange());
    // The credit covers at most the total, and nothing when the total is zero or negative. A
    // credit of 5,000 on a total of 3,000 uses 3,000 and leaves 2,000; on a total of -500 all
    // 5,000 is left.
    const std::int64_t used = std::min(draft.exchangeCreditPaisa, std::max<std::int64_t>(total, 0));
    built.exchangeUsedPaisa = used;
    built.exchangeLeftPaisa = draft.exchangeCreditPaisa - used;
    std::vector<PaymentLine> lines;
    if (used > 0) lines.push_back({exchange_type, used, ""});
    // Paying in full ignores the typed payments and adds one cash line for the rest: a total of
    // 3,000 with 1,000 of credit used gives 2,000 in cash. When the credit covers everything, no
    // cash line is added.
    if (draft.payInFull) {
        const std::int64_t cash_type = TRY(types.cash());
        if (total - used > 0) lines.push_back({cash_type, total - used, ""});
    } else {
        for (const auto& p : draft.payments) {
            // Exchange credit may enter only through the draft's own credit amount. A typed line
            // of this type would pay the bill without being counted in exchangeUsedPaisa.
            if (p.paymentTypeId == exchange_type) return invalid("errors.paymentType");
            lines.push_back(p);
        }
    }
    if (const auto store_credit = types.store_credit()) {
        // Several lines may use store credit, so they are judged by their sum, kept in 128 bits
        // against overflow.
        __int128 spent = 0;
        for (const auto& p : lines) {
            if (p.paymentTypeId == *store_credit) spent += p.amountPaisa;
        }
        // `advance` is the previous balance with its sign turned, so it is positive only when the
        // customer has money with the shop. A balance of -2,000 allows up to 2,000 of store
        // credit; a customer who owes can spend none.
        if (spent >= 1 && (!customer_id || advance < spent)) return invalid("errors.storeCredit");
    }
    // Runs over the assembled list, so the cash and exchange lines added above have to be usable
    // types too.
    const auto usable = types.usable_ids();
    for (const auto& p : lines) {
        if (std::find(usable.begin(), usable.end(), p.paymentTypeId) == usable.end()) {
            return invalid("errors.paymentType");
        }
    }
    return lines;
}

// A promised date needs something left to pay, so a bill without credit may not carry one.
Result<void> check_promissory_date(const InvoiceDraft& draft, std::int64_t credit, const std::string& business_date) {
    if (!draft.promissoryDate) return ok();
    if (credit == 0) return invalid("errors.promissoryDate");
    const std::string& text = *draft.promissoryDate;
    // The length test refuses extra text after a valid date. The fixed ten-character form also
    // lets the next check compare dates as plain strings; the bill's own date is accepted.
    if (text.size() != 10 || !calendar::leading_date(text)) return invalid("errors.dateFormat");
    if (text < business_date) return invalid("errors.promissoryDate");
    return ok();
}

Result<void> check_staff_and_bay(db::Db& db, const InvoiceDraft& draft, const repo::InvoiceSettings& settings) {
    if (draft.serviceMen.size() > kMaxServiceMen) return invalid("errors.serviceMen");
    if (draft.salesPersonId && !TRY(repo::live_staff_exists(db, *draft.salesPersonId)))
        return invalid("errors.salesPerson");
    for (auto id : draft.serviceMen) {
        if (!TRY(repo::live_staff_exists(db, id))) return invalid("errors.salesPerson");
    }
    // Bays run from 1 to the dockStations setting. With a setting of 0 every bay is refused, while
    // a draft without a bay still passes.
    if (draft.dockStation && (*draft.dockStation <= 0 || *draft.dockStation > settings.dockStations)) {
        return invalid("errors.dockStation");
    }
    return ok();
}

// The vehicle checks, the odometer warning and the next service.
Result<void> check_vehicle(db::Db& db, const InvoiceDraft& draft, const modules::ModuleSet& on,
                           const std::string& business_date, const repo::StoredInvoice* editing, BuiltInvoice& built) {
    if (!draft.vehicleId) {
        if (draft.odometerKm || draft.intervalKm) return invalid("errors.vehicleGone");
        return ok();
    }
    TRY(require(on, Module::vehicles));
    const auto vehicle = TRY(repo::live_vehicle_owner(db, *draft.vehicleId));
    if (!vehicle) return invalid("errors.vehicleGone");
    if (vehicle->customerId != draft.customerId) return invalid("errors.vehicleOwner");
    const std::int64_t interval_limit = on.count(Module::tyre_specs) ? kMaxIntervalKmTyres : kMaxIntervalKm;
    // A reading of 0 km is accepted, an interval of 0 km is not.
    if ((draft.odometerKm && (*draft.odometerKm < 0 || *draft.odometerKm > kMaxOdometerKm)) ||
        (draft.intervalKm && (*draft.intervalKm <= 0 || *draft.intervalKm > interval_limit))) {
        return invalid("errors.mileage");
    }
    // A reading below the last one only warns. An edit skips the warning, since the vehicle's last
    // reading may come from this very bill or a later one.
    if (draft.odometerKm && vehicle->lastOdometerKm && *draft.odometerKm < *vehicle->lastOdometerKm && !editing) {
        built.warnings.push_back({0, "pos.odometerBack"});
    }
    // A reading of 40,000 with an interval of 5,000 is due at 45,000 km. The expected date also
    // needs a daily distance; without one it stays empty and nextDueKm still stands.
    if (draft.odometerKm && draft.intervalKm) {
        built.nextDueKm = *draft.odometerKm + *draft.intervalKm;
        built.dailyKm = TRY(estimate_daily_km(db, *draft.vehicleId, business_date, *draft.odometerKm,
                                              editing ? std::optional<std::int64_t>(editing->id) : std::nullopt));
        if (built.dailyKm)
            built.expectedVisitDate = expected_visit_date(business_date, *draft.intervalKm, *built.dailyKm);
    }
    return ok();
}

}  // namespace

Result<BuiltInvoice> build_invoice(db::Db& db, const InvoiceDraft& draft, const std::string& business_date,
                                   std::int64_t user_id, Role role, BuildFor purpose) {
    const repo::StoredInvoice* editing = purpose.editing;
    const bool saving = purpose.saving;
    TDM_REQUIRES_LOCK(db);
    const auto settings = TRY(repo::load_invoice_settings(db));
    const auto on = TRY(modules::enabled_modules(db));
    // An edit keeps the warehouse stored with the bill, whatever the main warehouse is now.
    const std::int64_t warehouse = editing ? editing->warehouseId : TRY(stock::main_warehouse_id(db));
    const std::optional<std::int64_t> editing_id = editing ? std::optional<std::int64_t>(editing->id) : std::nullopt;

    BuiltInvoice built;
    built.settings = settings;
    built.warehouseId = warehouse;
    const CatalogRows catalog = TRY(read_catalog_rows(db, draft.lines, warehouse));
    std::set<std::string> tyre_positions;
    // Holds pointers to locals and to built.warnings, so it must not outlive this call. All lines
    // share one set of tyre positions and one warning list.
    LineContext context{&settings,        &on,        &catalog,      warehouse, draft.customerId, draft.vehicleId,
                        draft.odometerKm, editing_id, business_date, saving,    &built.warnings,  &tyre_positions};
    TotalsInput input;
    built.lines.reserve(draft.lines.size());
    for (std::size_t i = 0; i < draft.lines.size(); ++i) {
        // Lines are numbered from 1, which leaves 0 free to mark a warning about the whole bill.
        SaleLine line = TRY(resolve_sale_line(db, context, draft.lines[i], static_cast<std::int64_t>(i + 1)));
        built.lines.push_back(std::move(line.built));
        built.resolved.push_back(std::move(line.resolved));
        input.lines.push_back(line.amounts);
    }

    if (draft.gstInvoice) {
        TRY(require(on, Module::gst));
        if (!draft.customerId) return invalid("errors.gstCustomer");
        const auto facts = TRY(customer_bill_facts(db, *draft.customerId));
        // Either number is enough; the bill is refused only when both are blank.
        if (blank(facts.ntn) && blank(facts.gstNumber)) return invalid("errors.gstCustomer");
    }
    if ((draft.serviceChargesPaisa != 0 && !settings.serviceChargesEnabled) ||
        (draft.shippingPaisa != 0 && !settings.shippingEnabled)) {
        return invalid("errors.chargesOff");
    }

    built.gst = bill_gst(draft.gstInvoice, settings);
    input.gst = built.gst;
    input.invoiceDiscountValue = draft.invoiceDiscountValue;
    input.invoiceDiscountKind = draft.invoiceDiscountKind;
    input.serviceChargesPaisa = draft.serviceChargesPaisa;
    input.shippingPaisa = draft.shippingPaisa;
    input.roundToRupee = settings.roundToRupee;
    built.totals = TRY(compute_totals(input));
    // Has to run before the coupon and loyalty step, while the totals hold only what the user gave
    // away.
    TRY(check_discount_limit(db, user_id, role, built.totals));

    const CouponLoyaltyInput coupon_input{draft.customerId,
                                          draft.couponCode,
                                          draft.loyaltyPointsRedeem,
                                          &on,
                                          &built.lines,
                                          business_date,
                                          editing_id};
    const auto rewards = TRY(apply_coupon_and_loyalty(db, coupon_input, input, built.totals));
    built.coupon = rewards.coupon;
    built.loyaltyPointsRedeemed = rewards.loyaltyPointsRedeemed;
    built.loyaltyDiscountPaisa = rewards.loyaltyDiscountPaisa;
    built.loyaltyPointsEarned = rewards.loyaltyPointsEarned;

    std::optional<std::int64_t> credit_limit;
    bool credit_allowed = false;
    if (draft.customerId) {
        const auto facts = TRY(customer_bill_facts(db, *draft.customerId));
        std::int64_t balance = TRY(balance::customer_balance(db, *draft.customerId));
        // The customer's balance already contains the bill being edited, so its share is taken out
        // to avoid counting it twice: 8,000 with a share of 3,000 becomes 5,000. If the edit moves
        // the bill to another customer, that balance is used as it is.
        if (editing && editing->customerId == draft.customerId) {
            balance = TRY(money::checked_sub(balance, TRY(edited_invoice_balance_effect(db, editing))));
        }
        built.previousBalancePaisa = balance;
        credit_limit = facts.creditLimitPaisa;
        credit_allowed = on.count(Module::credit) && facts.kind != "walkin";
    }

    // Read only after coupon and loyalty, because the payments have to match the final total.
    const std::int64_t total = built.totals.totalPaisa;
    // Must precede assemble_payments: a negative credit would come out as a negative used amount
    // and raise what is left to pay.
    if (draft.exchangeCreditPaisa < 0) return invalid("errors.exchange");
    TRY(money::require_entry_amount(draft.exchangeCreditPaisa));
    TRY(money::require_entry_amount(draft.collectPreviousPaisa));
    const auto types = TRY(ShopPaymentTypes::load(db));
    built.payments = TRY(assemble_payments(types, draft, total, draft.customerId, -built.previousBalancePaisa, built));
    // A preview passes credit as allowed, so an unpaid rest comes back as creditPaisa and becomes
    // the warning below. A save passes the real answer.
    built.paymentTotals = TRY(
        check_payments(total, built.payments, types.cash_ids(), draft.cashTenderedPaisa, credit_allowed || !saving));

    const std::int64_t credit = built.paymentTotals.creditPaisa;
    if (credit > 0) {
        if (!credit_allowed) built.warnings.push_back({0, "pos.mustPayInFull"});
        // Earlier debt and new credit count together, but an advance counts as 0 and does not
        // stretch the limit. With a limit of 10,000 and a debt of 7,000, credit of 3,000 passes
        // and 3,001 is refused. Without a limit the check is skipped.
        if (credit_limit &&
            static_cast<__int128>(std::max<std::int64_t>(built.previousBalancePaisa, 0)) + credit > *credit_limit) {
            return invalid("errors.creditLimit");
        }
    }
    // No more can be collected than the customer owed before this bill, so one with a zero or
    // negative balance can pay nothing here.
    if (draft.collectPreviousPaisa < 0 ||
        (draft.collectPreviousPaisa > 0 &&
         (!draft.customerId || draft.collectPreviousPaisa > built.previousBalancePaisa))) {
        return invalid("errors.collectPrevious");
    }
    TRY(check_promissory_date(draft, credit, business_date));
    TRY(check_staff_and_bay(db, draft, settings));
    TRY(check_vehicle(db, draft, on, business_date, editing, built));
    return built;
}

}  // namespace tdm::invoice
