/*
 * Reads, writes and describes an invoice draft, its lines and its payments from one constant table
 * per record. Each row carries function pointers for one member, and read_record, write_record and
 * describe_record walk the rows, so the three views of a record cannot name different keys.
 * Readers return an empty string for success or the error text, and stop at the first error, which
 * can leave the record partly filled. The order of the rows is also the order of the array form,
 * so moving a row changes what an array means. Enumerations go through text tables indexed by
 * their numeric value.
 */
#include "core/invoice_draft.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tdm::invoice {
namespace {

// One field of a draft record: how it is read, written and described. `defaulted` fields may be
// left out (the record keeps its default; the catalogue marks them optional, and the array form
// may leave them off at its end); a missing nullable field is null; any other is refused.
template <typename R>
struct Field {
    // The exact key of the object form; read_record compares it letter for letter.
    const char* key;
    bool defaulted;
    bool nullable;
    // Fills the member and returns an empty string, or returns the error text.
    std::string (*read)(const Json&, R&);
    Json (*write)(const R&);
    // Registers the member's type with the catalogue and puts that type's name into the field
    // description.
    void (*describe)(command_catalog::TypeRegistry&, command_catalog::FieldDescription&);
    // Text for the catalogue; an empty string means none, and a null pointer is not allowed
    // because describe_record reads its first character.
    const char* docs;
};

// The member is a template argument, not a run-time value, so each member gets a plain function of
// its own whose address fits the table.
template <typename R, auto Member>
std::string read_member(const Json& v, R& r) {
    return wire::read(v, r.*Member);
}
template <typename R, auto Member>
Json write_member(const R& r) {
    return wire::write(r.*Member);
}
template <typename R, auto Member>
void describe_member(command_catalog::TypeRegistry& registry, command_catalog::FieldDescription& field) {
    using T = std::remove_reference_t<decltype(std::declval<R&>().*Member)>;
    wire::describe<T>(registry);
    field.type = wire::type_name<T>();
}

// `nullable` follows from the member's type: a std::optional may be missing from an object.
// `defaulted` cannot be told from the type and is chosen row by row.
template <typename R, auto Member>
constexpr Field<R> field(const char* key, bool defaulted, const char* docs = "") {
    using T = std::remove_reference_t<decltype(std::declval<R&>().*Member)>;
    return {key,
            defaulted,
            wire::is_std_optional<T>::value,
            &read_member<R, Member>,
            &write_member<R, Member>,
            &describe_member<R, Member>,
            docs};
}

// The object form of an enumeration value: {"percent": null} reads as "percent".
std::string enum_text(const Json& v, const char* expected, std::string& text) {
    if (v.is_string()) {
        text = v.get<std::string>();
        return {};
    }
    if (v.is_object()) {
        // Only a single key with a null value stands for a name. An empty object fails here with
        // length 0, before begin() is read.
        if (v.size() != 1) return "invalid length " + std::to_string(v.size()) + ", expected 1 element in map";
        if (!v.begin().value().is_null()) {
            return wire::invalid_type(v.begin().value(), "unit variant");
        }
        text = v.begin().key();
        return {};
    }
    return wire::invalid_type(v, expected);
}

std::string unknown_variant(const std::string& text, const char* expected) {
    return "unknown variant `" + text + "`, expected " + expected;
}

// Takes "retail" and {"retail": null} alike; on any other input `d.layout` stays as it was.
std::string read_layout(const Json& v, InvoiceDraft& d) {
    std::string text;
    auto err = enum_text(v, "enum PosLayout", text);
    if (!err.empty()) return err;
    if (text == "service") {
        d.layout = PosLayout::service;
    } else if (text == "retail") {
        d.layout = PosLayout::retail;
    } else {
        return unknown_variant(text, "`service` or `retail`");
    }
    return {};
}

// The position in these tables is the enumerator's value. read_enum casts the index to the
// enumeration and to_text goes the other way, so a new name must take the same place here as its
// enumerator has in the declaration.
constexpr std::array<const char*, 3> kDiscountTexts{"none", "amount", "percent"};
constexpr std::array<const char*, 6> kLineKindTexts{"product",    "service",      "package",
                                                    "membership", "free_service", "buyback"};

// `E` must count up from 0 in the order of `texts`: "free_service" is found at index 4 and becomes
// static_cast<LineKind>(4). `out` is written only on a match. `name` and `expected` serve the
// error texts alone.
template <typename E, std::size_t N>
std::string read_enum(const Json& v, const std::array<const char*, N>& texts, const char* name, const char* expected,
                      E& out) {
    std::string text;
    auto err = enum_text(v, name, text);
    if (!err.empty()) return err;
    for (std::size_t i = 0; i < N; ++i) {
        if (text == texts[i]) {
            out = static_cast<E>(i);
            return {};
        }
    }
    return unknown_variant(text, expected);
}

// The readers of a record from its field table (see the header for the rules).
template <typename R, std::size_t N>
std::string read_record(const Json& j, R& out, const std::array<Field<R>, N>& fields, const char* name) {
    if (j.is_array()) {
        // One past the last row without a default, since entries can be left off only at the end.
        // In a draft `notes` is the 25th row and the last such one, so an array has 25 to 29
        // entries and must include `payInFull`, the 16th, although that has a default. Nullable
        // rows count as required here, unlike in the object form.
        std::size_t required = 0;
        for (std::size_t i = 0; i < N; ++i) {
            if (!fields[i].defaulted) required = i + 1;
        }
        if (j.size() < required || j.size() > N) {
            return "invalid length " + std::to_string(j.size()) + ", expected " + name + " with " + std::to_string(N) +
                   " elements";
        }
        for (std::size_t i = 0; i < j.size(); ++i) {
            auto err = fields[i].read(j[i], out);
            if (!err.empty()) return err;
        }
        return {};
    }
    if (!j.is_object()) return wire::invalid_type(j, name);
    // The views borrow the key texts held by `j`, so nothing is copied. Sorting makes the order of
    // reading, and so which of several bad fields is reported, independent of the order in which
    // the object keeps its keys.
    std::vector<std::string_view> keys;
    keys.reserve(j.size());
    for (auto it = j.begin(); it != j.end(); ++it) keys.emplace_back(it.key());
    std::sort(keys.begin(), keys.end());
    std::array<bool, N> seen{};
    for (auto key : keys) {
        // A key that matches no row falls out of this loop and is ignored, so unknown keys are not
        // an error.
        for (std::size_t i = 0; i < N; ++i) {
            if (key != fields[i].key) continue;
            auto err = fields[i].read(j.at(std::string(key)), out);
            if (!err.empty()) return err;
            seen[i] = true;
            break;
        }
    }
    // Runs after the fields present have been read, so a bad value is reported ahead of a missing
    // field, and missing fields are reported in table order. A field that may be missing leaves in
    // `out` what was there before, so the caller must pass a freshly made record to get the
    // defaults.
    for (std::size_t i = 0; i < N; ++i) {
        if (!seen[i] && !fields[i].defaulted && !fields[i].nullable)
            return std::string("missing field `") + fields[i].key + "`";
    }
    return {};
}

template <typename R, std::size_t N>
Json write_record(const R& r, const std::array<Field<R>, N>& fields) {
    Json j = Json::object();
    // Writes a key for each row, defaulted ones included, so read_record never finds a field
    // missing in what this wrote.
    for (const auto& f : fields) j[f.key] = f.write(r);
    return j;
}

template <typename R, std::size_t N>
void describe_record(command_catalog::TypeRegistry& registry, const std::array<Field<R>, N>& fields, const char* name) {
    // The name is taken before the rows are walked, so a type reached again while its fields are
    // being described is not described a second time. Each name that is reserved here must come to
    // the finish call below.
    if (!registry.reserve(name)) return;
    command_catalog::TypeDescription d;
    d.name = name;
    d.kind = "record";
    for (const auto& f : fields) {
        command_catalog::FieldDescription fd;
        fd.key = f.key;
        // Follows `defaulted` alone. A nullable field without a default is still listed as a key
        // to send, though read_record lets an object leave it out.
        fd.optional = f.defaulted;
        f.describe(registry, fd);
        // The space goes before the first line only; a line after "\n" inside the text gets none.
        if (*f.docs) fd.docs = std::string(" ") + f.docs;
        d.fields.push_back(std::move(fd));
    }
    registry.finish(std::move(d));
}

// Lists each text as a variant without fields, which matches the bare string that wire_write sends
// for these enumerations.
template <typename E, std::size_t N>
void describe_enum(command_catalog::TypeRegistry& registry, const std::array<const char*, N>& texts, const char* name) {
    if (!registry.reserve(name)) return;
    command_catalog::TypeDescription d;
    d.name = name;
    d.kind = "enum";
    d.repr = "external";
    for (const char* text : texts) d.variants.push_back({text, {}, false, {}});
    registry.finish(std::move(d));
}

// None of the three has a default, so the array form of a payment must hold exactly three entries.
const std::array<Field<PaymentLine>, 3> kPaymentFields{
    field<PaymentLine, &PaymentLine::paymentTypeId>("paymentTypeId", false),
    field<PaymentLine, &PaymentLine::amountPaisa>("amountPaisa", false),
    field<PaymentLine, &PaymentLine::reference>("reference", false, "Card digits, cheque number\u2026"),
};

// This row is made by hand to hand the value on to the LineKind functions near the end, so a
// line's kind takes the same texts and gives the same errors as a LineKind read by itself.
std::string read_line_kind(const Json& v, DraftLine& l) { return wire_read(v, l.kind); }
Json write_line_kind(const DraftLine& l) { return wire_write(l.kind); }
void describe_line_kind(command_catalog::TypeRegistry& r, command_catalog::FieldDescription& f) {
    // The null pointer only picks the overload by its type; it is never followed.
    wire_describe(r, static_cast<const LineKind*>(nullptr));
    f.type = "LineKind";
}

// The first 8 rows have no default and the other 7 do, so a line's array form has 8 to 15 entries.
// A new row belongs at the end and with a default: elsewhere it shifts the meaning of the entries
// after it, and without a default it makes shorter arrays, and objects too unless it is nullable,
// fail to read.
const std::array<Field<DraftLine>, 15> kLineFields{
    Field<DraftLine>{"kind", false, false, &read_line_kind, &write_line_kind, &describe_line_kind, ""},
    field<DraftLine, &DraftLine::variantId>("variantId", false),
    field<DraftLine, &DraftLine::freeServiceId>("freeServiceId", false),
    field<DraftLine, &DraftLine::qtyMilli>("qtyMilli", false),
    field<DraftLine,
          &DraftLine::unitPricePaisa>("unitPricePaisa", false,
                                      "Used when prices are editable; otherwise the catalogue price is charged."),
    field<DraftLine, &DraftLine::discountedPricePaisa>("discountedPricePaisa", false),
    field<DraftLine, &DraftLine::lineDiscountPaisa>("lineDiscountPaisa", false),
    field<DraftLine, &DraftLine::vehicleType>("vehicleType", false, "Wash packages: which vehicle-type price to use."),
    field<DraftLine, &DraftLine::serials>("serials", true, "Serialised items: the serials / IMEIs sold, one per unit."),
    field<DraftLine, &DraftLine::batchId>("batchId", true, "Batch chosen by hand; none = earliest expiry first."),
    field<DraftLine,
          &DraftLine::description>("description", true,
                                   "A labour / custom service line with no product (job cards): what was done."),
    field<DraftLine, &DraftLine::staffId>("staffId", true,
                                          "The mechanic who did a labour line (earns the labour commission)."),
    field<DraftLine,
          &DraftLine::tyrePositions>("tyrePositions", true,
                                     "Tyres: the positions fitted on the vehicle (FL, FR, RL, RR, SPARE; bikes F, R)."),
    field<DraftLine, &DraftLine::membershipId>("membershipId", true,
                                               "Car wash: a package taken from this membership (no charge)."),
    field<
        DraftLine,
        &DraftLine::saleUnitId>("saleUnitId", true,
                                "Sold in another of the product's units (a carton of bottles); none = the base unit.\n"
                                "The quantity and the prices are then per that unit."),
};

Json write_layout(const InvoiceDraft& d) { return to_text(d.layout); }
void describe_layout(command_catalog::TypeRegistry& r, command_catalog::FieldDescription& f) {
    // Reading the layout has its own function above, but its catalogue entry comes from the
    // general description of PosLayout, so a new layout must be added to read_layout as well.
    wire::describe<PosLayout>(r);
    f.type = wire::type_name<PosLayout>();
}
// Like the line kind, goes to the functions of the enumeration itself, so the table texts decide
// what is accepted.
std::string read_discount_kind(const Json& v, InvoiceDraft& d) { return wire_read(v, d.invoiceDiscountKind); }
Json write_discount_kind(const InvoiceDraft& d) { return wire_write(d.invoiceDiscountKind); }
void describe_discount_kind(command_catalog::TypeRegistry& r, command_catalog::FieldDescription& f) {
    wire_describe(r, static_cast<const DiscountKind*>(nullptr));
    f.type = "DiscountKind";
}

// Nullable fields are not optional keys: only fields with a default are.
const std::array<Field<InvoiceDraft>, 29> kDraftFields{
    Field<InvoiceDraft>{"layout", false, false, &read_layout, &write_layout, &describe_layout, ""},
    field<InvoiceDraft, &InvoiceDraft::customerId>("customerId", false),
    field<InvoiceDraft, &InvoiceDraft::walkinName>("walkinName", false),
    field<InvoiceDraft, &InvoiceDraft::walkinPhone>("walkinPhone", false),
    field<InvoiceDraft, &InvoiceDraft::vehicleId>("vehicleId", false),
    field<InvoiceDraft, &InvoiceDraft::odometerKm>("odometerKm", false),
    field<InvoiceDraft, &InvoiceDraft::intervalKm>("intervalKm", false),
    field<InvoiceDraft, &InvoiceDraft::gstInvoice>("gstInvoice", false),
    field<InvoiceDraft,
          &InvoiceDraft::gstInvoiceNo>("gstInvoiceNo", false,
                                       "Typed registered number; empty = next number from the GST format."),
    field<InvoiceDraft, &InvoiceDraft::lines>("lines", false),
    Field<InvoiceDraft>{"invoiceDiscountKind", false, false, &read_discount_kind, &write_discount_kind,
                        &describe_discount_kind, ""},
    field<InvoiceDraft, &InvoiceDraft::invoiceDiscountValue>("invoiceDiscountValue", false),
    field<InvoiceDraft, &InvoiceDraft::serviceChargesPaisa>("serviceChargesPaisa", false),
    field<InvoiceDraft, &InvoiceDraft::shippingPaisa>("shippingPaisa", false),
    field<InvoiceDraft, &InvoiceDraft::payments>("payments", false),
    field<InvoiceDraft, &InvoiceDraft::payInFull>(
        "payInFull", true, "The usual sale: the whole total in cash, whatever it comes to (`payments` is ignored)."),
    field<InvoiceDraft, &InvoiceDraft::cashTenderedPaisa>("cashTenderedPaisa", false),
    field<InvoiceDraft,
          &InvoiceDraft::collectPreviousPaisa>("collectPreviousPaisa", false,
                                               "Part of the customer's earlier balance collected with this bill."),
    field<InvoiceDraft, &InvoiceDraft::collectPreviousTypeId>("collectPreviousTypeId", false),
    field<InvoiceDraft, &InvoiceDraft::promissoryDate>("promissoryDate", false),
    field<InvoiceDraft, &InvoiceDraft::salesPersonId>("salesPersonId", false),
    field<InvoiceDraft, &InvoiceDraft::serviceMen>("serviceMen", false, "Up to two service men / mechanics / washers."),
    field<InvoiceDraft, &InvoiceDraft::dockStation>("dockStation", false),
    field<InvoiceDraft, &InvoiceDraft::additionalText>("additionalText", false),
    field<InvoiceDraft, &InvoiceDraft::notes>("notes", false),
    field<InvoiceDraft, &InvoiceDraft::jobCardId>("jobCardId", true, "The workshop job card this bill closes."),
    field<InvoiceDraft, &InvoiceDraft::couponCode>("couponCode", true, "A coupon code (one per bill)."),
    field<InvoiceDraft, &InvoiceDraft::loyaltyPointsRedeem>("loyaltyPointsRedeem", true,
                                                            "Loyalty points the customer spends on this bill."),
    field<InvoiceDraft, &InvoiceDraft::exchangeCreditPaisa>(
        "exchangeCreditPaisa", true,
        "Exchanges: the value of the goods brought back, paying for this bill.\n"
        "Set by the system when an exchange is saved; the counter sends it only to preview."),
};

}  // namespace

// The value is used as an index without a range check, so `kind` must be a declared enumerator.
// The pointer returned is to a constant text and stays valid for the whole run.
const char* to_text(DiscountKind kind) { return kDiscountTexts[static_cast<std::size_t>(kind)]; }
const char* to_text(LineKind kind) { return kLineKindTexts[static_cast<std::size_t>(kind)]; }

// Lenient, unlike wire_read, which refuses an unknown name. The search starts at 1 because
// "product" at 0 is also the answer for text that matches nothing.
LineKind line_kind_from_text(std::string_view text) {
    for (std::size_t i = 1; i < kLineKindTexts.size(); ++i) {
        if (text == kLineKindTexts[i]) return static_cast<LineKind>(i);
    }
    return LineKind::product;
}

// "none" needs no test of its own, since it and any unknown text end in the same result. The names
// are compared here directly, so a new kind has to be added here as well as to kDiscountTexts.
DiscountKind discount_kind_from_text(std::string_view text) {
    if (text == "amount") return DiscountKind::amount;
    if (text == "percent") return DiscountKind::percent;
    return DiscountKind::none;
}

// The strict way in: an unknown name is an error, not `none`.
std::string wire_read(const Json& j, DiscountKind& out) {
    return read_enum(j, kDiscountTexts, "enum DiscountKind", "one of `none`, `amount`, `percent`", out);
}
Json wire_write(const DiscountKind& v) { return to_text(v); }
std::string wire_name(const DiscountKind*) { return "DiscountKind"; }
void wire_describe(command_catalog::TypeRegistry& r, const DiscountKind*) {
    describe_enum<DiscountKind>(r, kDiscountTexts, "DiscountKind");
}

std::string wire_read(const Json& j, LineKind& out) {
    return read_enum(j, kLineKindTexts, "enum LineKind",
                     "one of `product`, `service`, `package`, `membership`, `free_service`, `buyback`", out);
}
// Sends the bare name, the simpler of the two forms that enum_text accepts.
Json wire_write(const LineKind& v) { return to_text(v); }
std::string wire_name(const LineKind*) { return "LineKind"; }
void wire_describe(command_catalog::TypeRegistry& r, const LineKind*) {
    describe_enum<LineKind>(r, kLineKindTexts, "LineKind");
}

std::string wire_read(const Json& j, PaymentLine& out) {
    // The name with "struct" appears only in error texts; the catalogue uses the plain name that
    // wire_name gives, and the two must stay apart.
    return read_record(j, out, kPaymentFields, "struct PaymentLine");
}
Json wire_write(const PaymentLine& v) { return write_record(v, kPaymentFields); }
std::string wire_name(const PaymentLine*) { return "PaymentLine"; }
void wire_describe(command_catalog::TypeRegistry& r, const PaymentLine*) {
    describe_record(r, kPaymentFields, "PaymentLine");
}

std::string wire_read(const Json& j, DraftLine& out) { return read_record(j, out, kLineFields, "struct DraftLine"); }
Json wire_write(const DraftLine& v) { return write_record(v, kLineFields); }
std::string wire_name(const DraftLine*) { return "DraftLine"; }
void wire_describe(command_catalog::TypeRegistry& r, const DraftLine*) { describe_record(r, kLineFields, "DraftLine"); }

// The rows are read one by one and none is compared with another: a draft with `payInFull` set
// still has its `payments` read, and a bad entry there refuses the whole draft.
std::string wire_read(const Json& j, InvoiceDraft& out) {
    return read_record(j, out, kDraftFields, "struct InvoiceDraft");
}
Json wire_write(const InvoiceDraft& v) { return write_record(v, kDraftFields); }
std::string wire_name(const InvoiceDraft*) { return "InvoiceDraft"; }
// Describing the draft also describes the types of its members, since each row's describe function
// runs before the draft's own entry is finished.
void wire_describe(command_catalog::TypeRegistry& r, const InvoiceDraft*) {
    describe_record(r, kDraftFields, "InvoiceDraft");
}

}  // namespace tdm::invoice
