// Reading and writing the draft record the counter sends.
#include <gtest/gtest.h>

#include "core/invoice_draft.h"
#include "core/wire.h"

namespace tdm::invoice {
namespace {

// Feeds JSON drafts to wire::read and checks the string it returns: empty means the draft was
// read, anything else is the fault text. The tests start from an object holding just the required
// keys, then add, change or remove some to provoke one outcome. Each call builds a new object, so
// a test can alter its own freely. The last test goes the other way, through wire::write and back.
Json minimal_draft() {
    return Json{{"layout", "retail"},
                {"walkinName", ""},
                {"walkinPhone", ""},
                {"gstInvoice", false},
                {"gstInvoiceNo", ""},
                {"lines", Json::array()},
                {"invoiceDiscountKind", "none"},
                {"invoiceDiscountValue", 0},
                {"serviceChargesPaisa", 0},
                {"shippingPaisa", 0},
                {"payments", Json::array()},
                {"collectPreviousPaisa", 0},
                {"serviceMen", Json::array()},
                {"additionalText", ""},
                {"notes", ""}};
}

// The draft read here is thrown away, so this suits checks on the fault alone; tests that look at
// the fields call wire::read themselves.
std::string read_fault(const Json& j) {
    InvoiceDraft d;
    return wire::read(j, d);
}

TEST(InvoiceDraftReading, the_fifteen_required_fields_suffice_and_defaults_fill_the_rest) {
    InvoiceDraft fresh;
    ASSERT_EQ(wire::read(minimal_draft(), fresh), "");
    EXPECT_FALSE(fresh.customerId);
    EXPECT_FALSE(fresh.payInFull);
    EXPECT_EQ(fresh.couponCode, "");
    EXPECT_EQ(fresh.loyaltyPointsRedeem, 0);
    EXPECT_EQ(fresh.exchangeCreditPaisa, 0);
    EXPECT_FALSE(fresh.jobCardId);
}

TEST(InvoiceDraftReading, refusals_name_the_first_problem) {
    struct Case {
        const char* name;
        Json changes;
        std::vector<std::string> removed;
        std::string fault;
    };
    // An empty fault means the draft must be refused but the wording is left open.
    const Case cases[] = {
        {"missing notes", {}, {"notes"}, "missing field `notes`"},
        {"null walk-in name", {{"walkinName", nullptr}}, {}, "invalid type: null, expected a string"},
        {"unknown discount kind",
         {{"invoiceDiscountKind", "Percent"}},
         {},
         "unknown variant `Percent`, expected one of `none`, `amount`, `percent`"},
        {"unknown layout", {{"layout", "shop"}}, {}, "unknown variant `shop`, expected `service` or `retail`"},
        {"enum object with a value", {{"invoiceDiscountKind", {{"percent", 5}}}}, {}, ""},
        {"line kind missing beats notes missing",
         {{"lines", Json::array({Json{{"qtyMilli", 1000}}})}},
         {"notes"},
         "missing field `kind`"},
        {"the key sorting first is reported", {{"customerId", "x"}, {"notes", 5}}, {}, ""},
    };
    for (const auto& c : cases) {
        Json j = minimal_draft();
        // Changes go in before removals. A case without changes holds a null Json, over which
        // items() runs zero times.
        for (const auto& [k, v] : c.changes.items()) j[k] = v;
        for (const auto& k : c.removed) j.erase(k);
        const auto fault = read_fault(j);
        EXPECT_FALSE(fault.empty()) << c.name;
        if (!c.fault.empty()) {
            EXPECT_EQ(fault, c.fault) << c.name;
        }
    }
    Json both = minimal_draft();
    both["customerId"] = "x";
    both["notes"] = 5;
    // Both keys have the wrong type, and customerId was added after notes. The fault must still
    // quote "x", so the order of keys in the object does not decide which problem is reported.
    EXPECT_NE(read_fault(both).find("string \"x\""), std::string::npos) << read_fault(both);
}

TEST(InvoiceDraftReading, numbers_must_be_whole_and_in_range) {
    // 1000.0 and 1e3 are whole in value but stored as floating point, which is enough to refuse
    // them. The last number is 2^63, one past the signed 64-bit top.
    for (const Json& bad : {Json(1000.0), Json(1e3), Json("1000"), Json(9223372036854775808ULL)}) {
        Json j = minimal_draft();
        j["invoiceDiscountValue"] = bad;
        EXPECT_FALSE(read_fault(j).empty()) << bad.dump();
    }
    Json j = minimal_draft();
    j["invoiceDiscountValue"] = 9223372036854775807LL;
    EXPECT_EQ(read_fault(j), "");
}

TEST(InvoiceDraftReading, enum_object_form_unknown_keys_and_array_form) {
    Json j = minimal_draft();
    // An enum may also come as an object with the variant as its key, but only with null as the
    // value; {"percent": 5} is refused above.
    j["invoiceDiscountKind"] = Json{{"percent", nullptr}};
    // Keys match by exact case, so this one is unknown and ignored, and customerId stays empty.
    j["CustomerId"] = 7;
    InvoiceDraft d;
    ASSERT_EQ(wire::read(j, d), "");
    EXPECT_EQ(d.invoiceDiscountKind, DiscountKind::percent);
    EXPECT_FALSE(d.customerId);

    // In array form values are matched by position: 2000 in fourth place becomes qtyMilli.
    Json line = Json::array({"product", 5, nullptr, 2000, 100, nullptr, 0, nullptr});
    DraftLine l;
    ASSERT_EQ(wire::read(line, l), "");
    EXPECT_EQ(l.qtyMilli, 2000);
    EXPECT_TRUE(l.serials.empty());
    // Even a trailing null counts: with seven values instead of eight the line is refused.
    line.erase(line.size() - 1);
    EXPECT_NE(wire::read(line, l), "");
    PaymentLine p;
    EXPECT_EQ(wire::read(Json::array({1, 500, ""}), p), "");
    EXPECT_NE(wire::read(Json::array({1, 500}), p), "");
}

TEST(InvoiceDraftWriting, a_written_draft_reads_back_unchanged_with_every_key) {
    InvoiceDraft d;
    ASSERT_EQ(wire::read(minimal_draft(), d), "");
    DraftLine l;
    l.kind = LineKind::free_service;
    l.freeServiceId = 3;
    l.serials = {"A1"};
    d.lines.push_back(l);
    d.payments.push_back({2, 500, "1234"});
    d.customerId = 9;
    const Json written = wire::write(d);
    EXPECT_EQ(written.size(), 29u);
    // Keys come out in the record's order, not sorted; sorting would put additionalText first.
    EXPECT_EQ(written.begin().key(), "layout");
    EXPECT_EQ(written["lines"][0].size(), 15u);
    EXPECT_EQ(written["lines"][0]["kind"], "free_service");
    EXPECT_TRUE(written["cashTenderedPaisa"].is_null());
    InvoiceDraft back;
    ASSERT_EQ(wire::read(written, back), "");
    EXPECT_EQ(wire::write(back), written);
}

}  // namespace
}  // namespace tdm::invoice
