// The sale as typed at the counter: InvoiceDraft with its lines and payments. It is the one input
// of the invoice engine (preview, save, edit, exchange) and what a stored invoice or a job card is
// turned back into for the counter.
//
// Reading checks the form only (types, required keys, enumeration texts); every rule about the
// values belongs to the engine step that uses the field. A record is read from a JSON object (or,
// in the compact form, from an array of its fields in declaration order, trailing defaulted
// fields left off); a key repeated in the JSON text never reaches the reader, because the strict
// JSON parser of the command road refuses it first. Writing gives every key in declaration order,
// so a written draft reads back unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/pos_layout.h"
#include "core/wire.h"
#include "util/json.h"

namespace tdm::invoice {

// How the bill discount is given: not at all, in paisa, or in basis points of the subtotal.
enum class DiscountKind { none, amount, percent };

// What an invoice line is; the same texts as invoice_items.kind.
enum class LineKind { product, service, package, membership, free_service, buyback };

const char* to_text(DiscountKind kind);
const char* to_text(LineKind kind);
// "product" for any text that is not one of the other five (stored lines are read this way).
LineKind line_kind_from_text(std::string_view text);
DiscountKind discount_kind_from_text(std::string_view text);

struct PaymentLine {
    std::int64_t paymentTypeId = 0;
    std::int64_t amountPaisa = 0;
    std::string reference;  // card digits, cheque number...; empty when none
};

struct DraftLine {
    LineKind kind = LineKind::product;
    std::optional<std::int64_t> variantId;
    std::optional<std::int64_t> freeServiceId;
    std::int64_t qtyMilli = 0;  // in the sale unit when saleUnitId is set; negative only on buy-back
    std::int64_t unitPricePaisa = 0;
    std::optional<std::int64_t> discountedPricePaisa;
    std::int64_t lineDiscountPaisa = 0;
    std::optional<std::string> vehicleType;
    std::vector<std::string> serials;
    std::optional<std::int64_t> batchId;
    std::optional<std::string> description;
    std::optional<std::int64_t> staffId;
    std::vector<std::string> tyrePositions;
    std::optional<std::int64_t> membershipId;
    std::optional<std::int64_t> saleUnitId;
};

struct InvoiceDraft {
    PosLayout layout = PosLayout::retail;
    std::optional<std::int64_t> customerId;
    std::string walkinName;
    std::string walkinPhone;
    std::optional<std::int64_t> vehicleId;
    std::optional<std::int64_t> odometerKm;
    std::optional<std::int64_t> intervalKm;
    bool gstInvoice = false;
    std::string gstInvoiceNo;
    std::vector<DraftLine> lines;
    DiscountKind invoiceDiscountKind = DiscountKind::none;
    std::int64_t invoiceDiscountValue = 0;
    std::int64_t serviceChargesPaisa = 0;
    std::int64_t shippingPaisa = 0;
    std::vector<PaymentLine> payments;
    bool payInFull = false;
    std::optional<std::int64_t> cashTenderedPaisa;
    std::int64_t collectPreviousPaisa = 0;
    std::optional<std::int64_t> collectPreviousTypeId;
    std::optional<std::string> promissoryDate;
    std::optional<std::int64_t> salesPersonId;
    std::vector<std::int64_t> serviceMen;
    std::optional<std::int64_t> dockStation;
    std::string additionalText;
    std::string notes;
    std::optional<std::int64_t> jobCardId;
    std::string couponCode;
    std::int64_t loyaltyPointsRedeem = 0;
    std::int64_t exchangeCreditPaisa = 0;
};

// The wire functions of the records (found by argument-dependent lookup from wire.h).
std::string wire_read(const Json& j, DiscountKind& out);
Json wire_write(const DiscountKind& v);
std::string wire_name(const DiscountKind*);
void wire_describe(command_catalog::TypeRegistry& r, const DiscountKind*);

std::string wire_read(const Json& j, LineKind& out);
Json wire_write(const LineKind& v);
std::string wire_name(const LineKind*);
void wire_describe(command_catalog::TypeRegistry& r, const LineKind*);

std::string wire_read(const Json& j, PaymentLine& out);
Json wire_write(const PaymentLine& v);
std::string wire_name(const PaymentLine*);
void wire_describe(command_catalog::TypeRegistry& r, const PaymentLine*);

std::string wire_read(const Json& j, DraftLine& out);
Json wire_write(const DraftLine& v);
std::string wire_name(const DraftLine*);
void wire_describe(command_catalog::TypeRegistry& r, const DraftLine*);

std::string wire_read(const Json& j, InvoiceDraft& out);
Json wire_write(const InvoiceDraft& v);
std::string wire_name(const InvoiceDraft*);
void wire_describe(command_catalog::TypeRegistry& r, const InvoiceDraft*);

}  // namespace tdm::invoice
