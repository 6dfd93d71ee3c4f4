// Loading a stored invoice: the row, its lines, payments and staff, the customer and vehicle
// summaries, and the whole InvoiceView that the invoice screen, every print and the results of
// saving, editing and exchanging show.
//
// Invariants:
//  1. Amounts are the stored ones; only grossPaisa, itemizedDiscountPaisa, returnedPaisa and
//     collectedPreviousPaisa are worked out at load time. Nothing is recalculated.
//  2. Deleted invoices, customers and vehicles load like live ones (the callers decide); deleted
//     credit notes and deleted customer payments are left out of the sums.
//  3. The receipt code is never stored: it is made afresh on every load from the stored row.
// REQUIRES (all): connection locked. Nothing here writes or opens a transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/gst_mode.h"
#include "core/invoice_draft.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/staff.h"

namespace tdm::repo {

using invoice::LineKind;

// The invoice row as stored (all the totals columns).
struct StoredInvoice {
    std::int64_t id = 0;
    std::string uuid;
    std::string invoiceNo;
    std::optional<std::string> gstInvoiceNo;
    std::string layout;
    std::string businessDate;
    std::string createdAt;
    std::optional<std::int64_t> createdBy;
    std::optional<std::string> createdByName;
    std::optional<std::int64_t> customerId;
    std::string walkinName;
    std::string walkinPhone;
    std::optional<std::int64_t> vehicleId;
    std::optional<std::int64_t> odometerKm;
    std::optional<std::int64_t> intervalKm;
    std::optional<std::int64_t> nextDueKm;
    std::optional<std::string> expectedVisitDate;
    std::int64_t warehouseId = 0;
    bool isGstInvoice = false;
    GstMode gstMode = GstMode::inclusive;
    std::int64_t gstRateBp = 0;
    std::int64_t subtotalPaisa = 0;
    std::int64_t lineDiscountPaisa = 0;
    std::string invoiceDiscountKind;
    std::int64_t invoiceDiscountValue = 0;
    std::int64_t invoiceDiscountPaisa = 0;
    std::int64_t couponDiscountPaisa = 0;
    std::int64_t loyaltyDiscountPaisa = 0;
    std::int64_t serviceChargesPaisa = 0;
    std::int64_t shippingPaisa = 0;
    std::int64_t taxPaisa = 0;
    std::int64_t roundOffPaisa = 0;
    std::int64_t totalPaisa = 0;
    std::int64_t paidPaisa = 0;
    std::int64_t creditPaisa = 0;
    std::optional<std::int64_t> cashTenderedPaisa;
    std::int64_t changePaisa = 0;
    std::int64_t previousBalancePaisa = 0;
    std::optional<std::string> promissoryDate;
    std::optional<std::int64_t> dockStation;
    std::string additionalText;
    std::string notes;
    std::int64_t editCount = 0;
    std::optional<std::string> deletedAt;
    std::optional<std::string> deleteReason;
};
TDM_RECORD(StoredInvoice, id, uuid, invoiceNo, gstInvoiceNo, layout, businessDate, createdAt, createdBy, createdByName,
           customerId, walkinName, walkinPhone, vehicleId, odometerKm, intervalKm, nextDueKm, expectedVisitDate,
           warehouseId, isGstInvoice, gstMode, gstRateBp, subtotalPaisa, lineDiscountPaisa, invoiceDiscountKind,
           invoiceDiscountValue, invoiceDiscountPaisa, couponDiscountPaisa, loyaltyDiscountPaisa, serviceChargesPaisa,
           shippingPaisa, taxPaisa, roundOffPaisa, totalPaisa, paidPaisa, creditPaisa, cashTenderedPaisa, changePaisa,
           previousBalancePaisa, promissoryDate, dockStation, additionalText, notes, editCount, deletedAt, deleteReason)

// One stored line. Prices are per sale unit; qtyMilli and returnedMilli are base milli-units.
struct StoredItem {
    std::int64_t id = 0;
    std::int64_t lineNo = 0;
    LineKind kind = LineKind::product;
    std::optional<std::int64_t> productId;
    std::optional<std::int64_t> variantId;
    std::string description;
    std::string name2;
    std::string code;
    std::optional<std::string> unitCode;
    bool isFractional = false;
    std::int64_t qtyMilli = 0;
    std::optional<std::int64_t> saleUnitId;
    std::optional<std::string> saleUnitCode;
    std::int64_t saleQtyMilli = 0;
    std::int64_t unitFactorMilli = 1000;
    std::int64_t unitPricePaisa = 0;
    std::int64_t chargedPricePaisa = 0;
    std::int64_t lineDiscountPaisa = 0;
    std::int64_t lineTotalPaisa = 0;
    std::int64_t taxPaisa = 0;
    std::int64_t costPaisa = 0;
    std::optional<std::string> vehicleType;
    std::optional<std::string> reminderDueDate;
    std::optional<std::int64_t> reminderDueKm;
    std::optional<std::int64_t> staffId;
    std::string rackLocation;
    std::string tyrePositions;
    std::optional<std::string> warrantyEndsOn;
    std::int64_t returnedMilli = 0;
    std::vector<std::string> serials;
    std::vector<std::string> batches;
};
TDM_RECORD(StoredItem, id, lineNo, kind, productId, variantId, description, name2, code, unitCode, isFractional,
           qtyMilli, saleUnitId, saleUnitCode, saleQtyMilli, unitFactorMilli, unitPricePaisa, chargedPricePaisa,
           lineDiscountPaisa, lineTotalPaisa, taxPaisa, costPaisa, vehicleType, reminderDueDate, reminderDueKm, staffId,
           rackLocation, tyrePositions, warrantyEndsOn, returnedMilli, serials, batches)

struct StoredPayment {
    std::int64_t paymentTypeId = 0;
    std::string name;
    std::string code;
    std::int64_t amountPaisa = 0;
    std::string reference;
};
TDM_RECORD(StoredPayment, paymentTypeId, name, code, amountPaisa, reference)

// The short customer record of an invoice; balancePaisa is the cached balance at load time.
struct PartySummary {
    std::int64_t id = 0;
    std::string name;
    std::string companyName;
    std::string phone;
    std::string address;
    std::string cnic;
    std::string ntn;
    std::string gstNumber;
    std::int64_t balancePaisa = 0;
};
TDM_RECORD(PartySummary, id, name, companyName, phone, address, cnic, ntn, gstNumber, balancePaisa)

struct VehicleSummary {
    std::int64_t id = 0;
    std::string regNo;
    std::string make;
    std::string model;
    std::string vehicleType;
};
TDM_RECORD(VehicleSummary, id, regNo, make, model, vehicleType)

// Everything about one invoice, for the screen and every print layout. All amounts are the
// stored ones: the print never recalculates.
struct InvoiceView {
    StoredInvoice invoice;
    std::vector<StoredItem> items;
    std::vector<StoredPayment> payments;
    std::optional<PartySummary> customer;
    std::optional<VehicleSummary> vehicle;
    std::optional<std::string> salesPerson;
    std::vector<std::string> serviceMen;
    std::int64_t grossPaisa = 0;
    std::int64_t itemizedDiscountPaisa = 0;
    std::int64_t returnedPaisa = 0;
    std::int64_t collectedPreviousPaisa = 0;
    std::string qrCode;
    std::string qrSvg;
};
TDM_RECORD(InvoiceView, invoice, items, payments, customer, vehicle, salesPerson, serviceMen, grossPaisa,
           itemizedDiscountPaisa, returnedPaisa, collectedPreviousPaisa, qrCode, qrSvg)

// One car-wash membership of a customer that can still be used (the counter's visit summary).
struct MembershipRow {
    std::int64_t id = 0;
    std::string plan;
    std::string kind;
    std::optional<std::int64_t> washesLeft;  // count plans: washes left
    std::optional<std::string> endsOn;
    std::optional<std::string> regNo;
};
TDM_RECORD(MembershipRow, id, plan, kind, washesLeft, endsOn, regNo)

// One tyre fitted to a vehicle and not yet removed (the counter's visit summary).
struct FittedTyre {
    std::string position;
    std::string name;
    std::string fittedOn;
    std::optional<std::int64_t> odometerKm;
};
TDM_RECORD(FittedTyre, position, name, fittedOn, odometerKm)

// An invoice's staff entry (not on the wire): its sales person or one of its service men.
struct InvoiceStaffEntry {
    std::int64_t staffId = 0;
    std::string name;
    StaffRole role = StaffRole::sales_person;
};

// The row with its creator's name, deleted or not. NotFound when absent.
Result<StoredInvoice> load_invoice_row(db::Db& db, std::int64_t invoice_id);
// The lines in line_no order (empty when none).
Result<std::vector<StoredItem>> load_invoice_items(db::Db& db, std::int64_t invoice_id);
// Fills the invoice's `items` (its lines, by id) with what other tables hold about them: tyre
// positions, warranty end, returned quantity, serials and batches. A line without such rows keeps
// the empty values.
Result<void> add_invoice_line_extras(db::Db& db, std::int64_t invoice_id, std::vector<StoredItem>& items);
// The payments in the order they were entered, with the type's current name and code.
Result<std::vector<StoredPayment>> load_invoice_payments(db::Db& db, std::int64_t invoice_id);
// By role, then name ("sales_person" before "service_man").
Result<std::vector<InvoiceStaffEntry>> load_invoice_staff(db::Db& db, std::int64_t invoice_id);
Result<PartySummary> load_party_summary(db::Db& db, std::int64_t customer_id);
Result<VehicleSummary> load_vehicle_summary(db::Db& db, std::int64_t vehicle_id);

// The first entry that is the sales person, or none.
std::optional<InvoiceStaffEntry> first_sales_person(const std::vector<InvoiceStaffEntry>& staff);

// What returns have taken back from the invoice, and what was collected on it after the sale
// (live rows only).
Result<std::int64_t> invoice_returned_paisa(db::Db& db, std::int64_t invoice_id);
Result<std::int64_t> invoice_collected_paisa(db::Db& db, std::int64_t invoice_id);

}  // namespace tdm::repo
