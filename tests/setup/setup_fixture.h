// A fresh shop with a verb for the first-run setup: setup_input() is a valid wizard answer for a
// Pakistani oil-change shop, which a test changes before passing it to complete_setup.
#pragma once

#include "support/shop_fixture.h"

namespace tdm::testing {

// Builds the JSON of a complete setup answer, sends it through the command layer and reads the
// stored rows back. setup_input() nests the shop and region records; a test edits its own copy and
// hands it to complete_setup(), which wraps it under "input". set_up_and_sign_in() then logs in
// with the PIN that setup_input() carries, so the two must change together. The read helpers lock
// the connection held by state, so they see the current shop, also after fresh_shop() has replaced
// it.
class SetupShop : public ShopFixture {
protected:
    static Json shop_profile_json(const std::string& name = "Al-Madina Oil Service") {
        return Json{{"shopName", name}, {"ownerName", "Bilal"},    {"branchName", "Main"}, {"city", "Lahore"},
                    {"address", ""},    {"phone", "0300-1234567"}, {"phone2", ""},         {"email", ""},
                    {"ntn", ""},        {"gstNumber", ""},         {"tagline", ""},        {"footerText", ""},
                    {"bankDetails", ""}};
    }

    static Json region_json() {
        return Json{{"countryCode", "PK"},
                    {"currencyCode", "PKR"},
                    {"currencySymbol", "Rs."},
                    {"symbolAfter", false},
                    {"symbolSpace", true},
                    {"moneyDecimals", 0},
                    {"numberFormat", "comma_dot"},
                    {"dateFormat", "DD-MM-YYYY"},
                    {"timezone", "Asia/Karachi"},
                    {"taxName", "GST"},
                    {"taxInvoiceTitle", "Sales Tax Invoice"},
                    {"taxIdLabel", "NTN"},
                    {"taxRegLabel", "GST no."},
                    {"idDocLabel", "CNIC"},
                    {"cashDenominations",
                     Json::array({500000, 100000, 50000, 10000, 5000, 2000, 1000, 500, 200, 100})}};
    }

    // The module list agrees with the two invoice switches: no "gst" while gstEnabled is false,
    // and "credit" while creditAllowed is true. The modules stored therefore equal the modules
    // sent unless a test changes one side.
    static Json setup_input() {
        return Json{{"shop", shop_profile_json()},
                    {"logoDataUrl", nullptr},
                    {"industry", "oil_change"},
                    {"modules",
                     Json::array({"vehicles", "service_due", "services", "loose_units", "commission", "credit"})},
                    {"adminName", "Bilal Ahmed"},
                    {"adminUsername", "bilal"},
                    {"adminAuthKind", "pin"},
                    {"adminSecret", "1234"},
                    {"invoice", Json{{"pageSize", "a5"},
                                     {"invoicePrefix", "INV"},
                                     {"gstEnabled", false},
                                     {"gstRateBp", 1800},
                                     {"gstMode", "inclusive"},
                                     {"serviceChargesEnabled", false},
                                     {"creditAllowed", true},
                                     {"sellZeroStock", true}}},
                    {"startingData", true},
                    {"region", region_json()},
                    {"paymentMethods", Json::array({"JazzCash", "Easypaisa"})}};
    }

    // Starts again on a new database, for tables whose rows each need a fresh shop.
    void fresh_shop() {
        // The order matters: the old fixture is torn down before its data folder is deleted, and
        // SetUp() then starts on an empty path. GoogleTest still runs its own final TearDown(),
        // which pairs with this last SetUp().
        TearDown();
        std::filesystem::remove_all(dir.path() / "data");
        SetUp();
    }

    Json complete_setup(const Json& input) { return ok("complete_setup", {{"input", input}}); }

    // The admin made by a default setup, signed in through the real login.
    std::int64_t set_up_and_sign_in() {
        auto result = complete_setup(setup_input());
        std::int64_t id = result["adminUserId"].get<std::int64_t>();
        ok("login", {{"userId", id}, {"secret", "1234"}});
        return id;
    }

    std::vector<std::string> enabled_modules() {
        std::vector<std::string> out;
        auto conn = state->lock_db();
        // Rows come back in the order they were inserted, so tests can check the stored order too.
        auto stmt = conn->prepare("SELECT module FROM business_modules WHERE enabled = 1 ORDER BY rowid");
        while (*stmt->step()) out.push_back(stmt->get_text(0));
        return out;
    }

    std::string text_of(std::string_view sql) {
        auto conn = state->lock_db();
        auto r = conn->query_text(sql);
        EXPECT_TRUE(r) << r.error().display();
        // A failed query and an empty result both give "(null)", but only the failed query also
        // records a test failure.
        return r && *r ? **r : std::string("(null)");
    }
};

}  // namespace tdm::testing
