// The shop-settings row: the typed column reader, the record loaders, and the three settings
// screens that check and save them (invoice, regional, shop profile).
#include <gtest/gtest.h>

#include <functional>

#include "db/repo/settings.h"
#include "setup/setup_fixture.h"
#include "util/base64.h"

namespace tdm::testing {
namespace {

// Gives each table row a way to alter one valid JSON input in place. The valid input comes from
// the stored settings, so a row spells out only its own change, and a test must be signed in
// before it asks for one.
class ShopSettings : public SetupShop {
protected:
    using Change = std::function<void(Json&)>;

    // The stored invoice settings, as a valid input to change.
    Json invoice_input() { return ok("invoice_settings"); }
};

// Reads single columns by name through the flag, integer and text readers, then shows which error
// kind each misuse gives.
TEST_F(ShopSettings, columns_read_in_their_typed_form) {
    auto conn = state->lock_db();
    db::UncheckedWrites fixture_rows(*conn);
    EXPECT_FALSE(*repo::read_setting_flag(*conn, "setup_complete"));
    EXPECT_EQ(*repo::read_setting_int(*conn, "idle_lock_minutes"), 15);
    EXPECT_EQ(*repo::read_setting_text(*conn, "timezone"), "Asia/Karachi");
    EXPECT_EQ(*repo::read_setting_text(*conn, "cash_denominations_json"),
              "[500000,100000,50000,10000,5000,2000,1000,500,200,100]");
    // The flag reader treats a nonzero number as true, so 2 reads the same as 1.
    ASSERT_TRUE(conn->exec("UPDATE shop_settings SET setup_complete = 2"));
    EXPECT_TRUE(*repo::read_setting_flag(*conn, "setup_complete"));
    // NULL, or another storage class, is a database fault, not a default.
    auto credit = repo::read_setting_int(*conn, "default_credit_limit_paisa");
    ASSERT_FALSE(credit);
    EXPECT_EQ(credit.error().kind(), ErrorKind::Database);
    // Text in an integer column is not converted; the reader refuses it.
    EXPECT_FALSE(repo::read_setting_int(*conn, "shop_name"));
    // Only the table's own columns reach SQL.
    auto injected = repo::read_setting_text(*conn, "shop_name FROM app_meta --");
    ASSERT_FALSE(injected);
    // Internal marks a mistake by the calling code, in contrast to the Database kind for a bad
    // stored value.
    EXPECT_EQ(injected.error().kind(), ErrorKind::Internal);
}

TEST_F(ShopSettings, records_load_the_column_defaults) {
    auto conn = state->lock_db();
    // Ties two sources of defaults together: the row as the database creates it and the C++ record
    // as it is constructed. Changing a default in one place only fails here. Both sides go through
    // JSON, so all fields written to the wire take part.
    EXPECT_EQ(wire::write(*repo::load_invoice_settings(*conn)).dump(), wire::write(repo::InvoiceSettings{}).dump());
    EXPECT_EQ(wire::write(*repo::load_retail_settings(*conn)).dump(), wire::write(repo::RetailSettings{}).dump());
    EXPECT_EQ(wire::write(*repo::load_regional_settings(*conn)).dump(), wire::write(repo::RegionalSettings{}).dump());
    // Reading a stored page size never fails in these cases: a name that does not match exactly,
    // here with a capital or empty, becomes a5. Input from the settings screen is stricter and is
    // refused instead.
    EXPECT_EQ(repo::parse_page_size("A4"), repo::PageSize::a5);
    EXPECT_EQ(repo::parse_page_size(""), repo::PageSize::a5);
    EXPECT_EQ(repo::parse_page_size("thermal80"), repo::PageSize::thermal80);
}

// A list that cannot be read as whole numbers is dropped entirely, so the regional settings still
// load when this one column is damaged. An empty result therefore does not tell an empty list from
// a broken one.
TEST_F(ShopSettings, stored_denominations_that_do_not_parse_read_as_none) {
    const std::vector<std::pair<std::string, std::string>> rows = {{"[5000, 1000]", "[5000,1000]"},
                                                                   {"not json", "[]"},
                                                                   {"[]", "[]"},
                                                                   {"[1.5]", "[]"},
                                                                   {"{\"a\":1}", "[]"}};
    for (const auto& [stored, read] : rows) {
        // Taken inside the loop, so the connection is given back at the end of each row before the
        // next row asks for it.
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        ASSERT_TRUE(conn->run("UPDATE shop_settings SET cash_denominations_json = ?1", stored));
        EXPECT_EQ(wire::write(repo::load_regional_settings(*conn)->cashDenominations).dump(), read) << stored;
    }
}

// Legend: what changes in the stored defaults, and the message key (empty: accepted).
TEST_F(ShopSettings, invoice_settings_checks) {
    sign_in_as(Role::admin);
    struct Row {
        const char* what;
        Change change;
        const char* key;
    };
    // The prefix length is measured after upper-casing: six sharp s become twelve letters, past
    // the limit that 11 already breaks. The 41-character format is 5 for {SEQ} plus 36. The
    // caption is measured even while it is switched off, so an overlong text cannot wait in
    // storage.
    const std::vector<Row> rows = {
        {"prefix with underscore", [](Json& j) { j["invoicePrefix"] = "IN_V"; }, "errors.invoicePrefix"},
        {"prefix with inner blank", [](Json& j) { j["invoicePrefix"] = "IN V"; }, "errors.invoicePrefix"},
        {"blank prefix", [](Json& j) { j["invoicePrefix"] = "   "; }, "errors.invoicePrefix"},
        {"11-character prefix", [](Json& j) { j["invoicePrefix"] = "ABCDEFGHIJK"; }, "errors.invoicePrefix"},
        {"six sharp s become twelve letters", [](Json& j) { j["invoicePrefix"] = "ßßßßßß"; }, "errors.invoicePrefix"},
        {"accented letter", [](Json& j) { j["invoicePrefix"] = "é"; }, "errors.invoicePrefix"},
        {"format without {SEQ", [](Json& j) { j["invoiceNumberFormat"] = "{PREFIX}-{seq}"; }, "errors.numberFormat"},
        {"empty format", [](Json& j) { j["invoiceNumberFormat"] = ""; }, "errors.numberFormat"},
        {"41-character format", [](Json& j) { j["invoiceNumberFormat"] = "{SEQ}" + std::string(36, 'x'); },
         "errors.tooLong"},
        {"tax format without NN", [](Json& j) { j["gstInvoiceNumberFormat"] = "GST-MM-DD"; }, "errors.numberFormat"},
        {"rate over 100%", [](Json& j) { j["gstRateBp"] = 10001; }, "errors.gstRate"},
        {"negative rate", [](Json& j) { j["gstRateBp"] = -1; }, "errors.gstRate"},
        {"51 bays", [](Json& j) { j["dockStations"] = 51; }, "errors.invoiceSettings"},
        {"negative bays", [](Json& j) { j["dockStations"] = -1; }, "errors.invoiceSettings"},
        {"negative shipping", [](Json& j) { j["shippingDefaultPaisa"] = -1; }, "errors.invoiceSettings"},
        {"negative credit limit", [](Json& j) { j["defaultCreditLimitPaisa"] = -1; }, "errors.invoiceSettings"},
        {"price mode with capital", [](Json& j) { j["priceEditMode"] = "Catalog"; }, "errors.invoiceSettings"},
        {"price mode with blank", [](Json& j) { j["priceEditMode"] = " catalog"; }, "errors.invoiceSettings"},
        {"41-character caption while off", [](Json& j) { j["additionalTextCaption"] = std::string(41, 'c'); },
         "errors.tooLong"},
        {"bad prefix and bad rate",
         [](Json& j) {
             // Both fields are wrong on purpose; the expected key shows that the prefix is looked
             // at before the rate.
             j["invoicePrefix"] = "";
             j["gstRateBp"] = -1;
         },
         "errors.invoicePrefix"},
        {"edges",
         [](Json& j) {
             // Highest accepted values: 10000 basis points are 100% and 10001 is refused, as 51
             // bays are. The format {SEQ:6} passes although it does not contain {SEQ} with its
             // brace, so the check looks only for the opening part.
             j["gstRateBp"] = 10000;
             j["dockStations"] = 50;
             j["invoiceNumberFormat"] = "{SEQ:6}";
         },
         ""},
        {"zero rate and no bays",
         [](Json& j) {
             // Zero is a valid setting for both, whereas -1 is refused above.
             j["gstRateBp"] = 0;
             j["dockStations"] = 0;
         },
         ""},
    };
    for (const auto& row : rows) {
        // Read afresh for each row, so an earlier bad change cannot leak into the next. After an
        // accepted row the stored values are the new ones, so the last row starts from the edges.
        Json input = invoice_input();
        row.change(input);
        // Tests the first character of the key, so an empty key means the save must succeed.
        if (*row.key) {
            EXPECT_EQ(error_key("save_invoice_settings", {{"input", input}}), row.key) << row.what;
        } else {
            ok("save_invoice_settings", {{"input", input}});
        }
    }
    // Refusals write nothing; each accepted save writes one entry.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), 2);
}

TEST_F(ShopSettings, invoice_settings_are_stored_in_their_clean_form) {
    std::int64_t admin = sign_in_as(Role::admin);
    Json input = invoice_input();
    input["invoicePrefix"] = "  inv-1 ";
    // The format part has 16 characters and the filling 24, which makes exactly 40. With the four
    // outer blanks it would be 44, so it passes only because the length is taken after trimming.
    input["invoiceNumberFormat"] = "  " + std::string("{PREFIX}-{SEQ:5}") + std::string(24, 'x') + "  ";
    // Blanks alone are accepted here and stored as empty. The ordinary number format is stricter:
    // an empty one is refused.
    input["gstInvoiceNumberFormat"] = "   ";
    input["additionalTextCaption"] = " Vehicle no. ";
    // Zero is a real limit and must come back as 0, distinct from no limit value, which is tested
    // further down by leaving the key out.
    input["defaultCreditLimitPaisa"] = 0;
    // Keys the record does not know are ignored, so this must not cause a refusal.
    input["unknownKey"] = true;
    auto saved = ok("save_invoice_settings", {{"input", input}});
    EXPECT_EQ(saved["invoicePrefix"], "INV-1");
    EXPECT_EQ(saved["invoiceNumberFormat"].get<std::string>().size(), 40u);
    EXPECT_EQ(saved["gstInvoiceNumberFormat"], "");
    EXPECT_EQ(saved["additionalTextCaption"], "Vehicle no.");
    EXPECT_EQ(saved["defaultCreditLimitPaisa"], 0);
    // The reply of a save must equal a fresh read, which shows that the cleaned values and not the
    // typed ones are returned.
    EXPECT_EQ(saved, ok("invoice_settings"));
    EXPECT_EQ(count("SELECT updated_by FROM shop_settings"), admin);

    // Upper-casing turns the sharp s into SS before the letters are checked, so this is accepted,
    // while an accented letter is refused.
    input["invoicePrefix"] = "ß-1";
    // Leaving out the key clears the earlier 0: the column goes back to null instead of keeping
    // its old value.
    input.erase("defaultCreditLimitPaisa");
    saved = ok("save_invoice_settings", {{"input", input}});
    EXPECT_EQ(saved["invoicePrefix"], "SS-1");
    EXPECT_TRUE(saved["defaultCreditLimitPaisa"].is_null());

    // An unchanged save is still audited, with equal before and after.
    ok("save_invoice_settings", {{"input", saved}});
    // The comparison inside the SQL yields 1 when both texts are equal, which is the last part of
    // the expected string.
    EXPECT_EQ(text_of("SELECT action || '|' || entity || '|' || entity_id || '|' || (before_json = after_json) "
                      "FROM audit_log ORDER BY id DESC LIMIT 1"),
              "settings_change|settings|0|1");
    // The first 39 characters are exactly the opening brace, the caption key with its value and
    // the comma. This pins the first key of the audit text and the trimmed caption at once.
    EXPECT_EQ(text_of("SELECT substr(after_json, 1, 39) FROM audit_log ORDER BY id DESC LIMIT 1"),
              R"({"additionalTextCaption":"Vehicle no.",)");
}

// A manager may read these settings, which is how the input is obtained, but may not save them.
TEST_F(ShopSettings, invoice_settings_guards_and_wire_form) {
    sign_in_as(Role::manager);
    Json input = invoice_input();
    EXPECT_EQ(error_code("save_invoice_settings", {{"input", input}}), "forbidden");
    // Misspelt choices fail while the input is decoded. The manager gets refused here and not
    // forbidden, so decoding comes before the role check.
    for (auto [key, value] : std::vector<std::pair<std::string, Json>>{{"pageSize", "A4"}, {"gstMode", "Inclusive"}}) {
        Json bad = input;
        bad[key] = value;
        EXPECT_EQ(run("save_invoice_settings", {{"input", bad}}).outcome, commands::Outcome::refused) << key;
    }
    sign_out();
    EXPECT_EQ(error_code("invoice_settings"), "not_authenticated");
}

// Legend: what changes in a valid record, the message key (empty: accepted).
TEST_F(ShopSettings, regional_checks_in_table_order) {
    sign_in_as(Role::admin);
    struct Row {
        const char* what;
        Change change;
        const char* key;
    };
    // Rows share one message key for most fields; only the time zone and the denominations have
    // their own. That makes the order of checks visible when two fields are wrong.
    const std::vector<Row> rows = {
        {"three-letter country", [](Json& j) { j["countryCode"] = "PAK"; }, "errors.regionalSettings"},
        {"country with a digit", [](Json& j) { j["countryCode"] = "P1"; }, "errors.regionalSettings"},
        {"empty country", [](Json& j) { j["countryCode"] = ""; }, "errors.regionalSettings"},
        {"country before time zone",
         [](Json& j) {
             // Both fields are bad, and the general key is expected. If the time zone were checked
             // first, the answer would be errors.timezone.
             j["countryCode"] = "P";
             j["timezone"] = "Nowhere";
         },
         "errors.regionalSettings"},
        {"two-letter currency", [](Json& j) { j["currencyCode"] = "RS"; }, "errors.regionalSettings"},
        {"one decimal", [](Json& j) { j["moneyDecimals"] = 1; }, "errors.regionalSettings"},
        {"number format with capital", [](Json& j) { j["numberFormat"] = "Comma_dot"; }, "errors.regionalSettings"},
        {"number format with blank", [](Json& j) { j["numberFormat"] = " comma_dot"; }, "errors.regionalSettings"},
        {"unknown date format", [](Json& j) { j["dateFormat"] = "DD.MM.YYYY"; }, "errors.regionalSettings"},
        {"time zone in lower case", [](Json& j) { j["timezone"] = "asia/karachi"; }, "errors.timezone"},
        {"unknown time zone", [](Json& j) { j["timezone"] = "Mars/Base"; }, "errors.timezone"},
        {"no denominations", [](Json& j) { j["cashDenominations"] = Json::array(); }, "errors.denominationList"},
        {"a zero note",
         [](Json& j) {
             j["cashDenominations"] = {100, 0};
         },
         "errors.denominationList"},
        {"a negative note", [](Json& j) { j["cashDenominations"] = {-100}; }, "errors.denominationList"},
        {"a note too large", [](Json& j) { j["cashDenominations"] = {100000001}; }, "errors.denominationList"},
        {"blank symbol", [](Json& j) { j["currencySymbol"] = "   "; }, "errors.regionalSettings"},
        {"9-character symbol", [](Json& j) { j["currencySymbol"] = "123456789"; }, "errors.regionalSettings"},
        {"41-character title", [](Json& j) { j["taxInvoiceTitle"] = std::string(41, 't'); }, "errors.regionalSettings"},
        {"blank id label", [](Json& j) { j["idDocLabel"] = ""; }, "errors.regionalSettings"},
        {"edges",
         [](Json& j) {
             j["currencySymbol"] = "€";
             j["taxInvoiceTitle"] = std::string(40, 't');
             j["timezone"] = "UTC";
             // Two decimals are accepted although one is refused, so the setting is a choice of
             // values and not a range.
             j["moneyDecimals"] = 2;
             // The highest accepted note; one unit more, 100000001, is refused in a row above.
             j["cashDenominations"] = {100000000};
         },
         ""},
    };
    for (const auto& row : rows) {
        Json input = region_json();
        row.change(input);
        if (*row.key) {
            EXPECT_EQ(error_key("save_regional_settings", {{"input", input}}), row.key) << row.what;
        } else {
            ok("save_regional_settings", {{"input", input}});
        }
    }
}

TEST_F(ShopSettings, regional_settings_are_stored_in_their_normal_form) {
    std::int64_t admin = sign_in_as(Role::admin);
    Json input = region_json();
    // Codes are trimmed and upper-cased before they are checked, so " pk " is stored as PK. The
    // time zone is only trimmed: its case must already be right, as the lower-case row in the
    // previous test shows.
    input["countryCode"] = " pk ";
    input["currencyCode"] = " usd";
    input["timezone"] = "  Asia/Karachi ";
    input["taxName"] = " VAT ";
    // Repeats are dropped and the rest sorted from the largest down, so 100, 500, 100, 5000 is
    // stored as 5000, 500, 100.
    input["cashDenominations"] = {100, 500, 100, 5000};
    auto saved = ok("save_regional_settings", {{"input", input}});
    EXPECT_EQ(saved["countryCode"], "PK");
    EXPECT_EQ(saved["currencyCode"], "USD");
    EXPECT_EQ(saved["timezone"], "Asia/Karachi");
    EXPECT_EQ(saved["taxName"], "VAT");
    EXPECT_EQ(saved["cashDenominations"].dump(), "[5000,500,100]");
    EXPECT_EQ(text_of("SELECT cash_denominations_json FROM shop_settings"), "[5000,500,100]");
    EXPECT_EQ(saved, ok("regional_settings"));
    // Region saves are filed under their own entity name, while the invoice screen uses settings.
    // The read has no ORDER BY because this is still the only entry.
    EXPECT_EQ(text_of("SELECT action || '|' || entity || '|' || entity_id || '|' || user_id FROM audit_log"),
              "settings_change|region|0|" + std::to_string(admin));

    // The one accepted value here that is not two letters long; PAK is refused in the table above.
    input["countryCode"] = "other";
    std::vector<std::int64_t> many;
    // Makes 24 different notes, 100 to 2400. With 100 and 200 repeated the list has 26 entries but
    // still 24 different ones, so it passes: the limit applies after repeats are dropped. Adding
    // 2500 makes 25 different notes, which is refused.
    for (int i = 1; i <= 24; ++i) many.push_back(i * 100);
    many.push_back(100);
    many.push_back(200);
    input["cashDenominations"] = many;
    saved = ok("save_regional_settings", {{"input", input}});
    EXPECT_EQ(saved["countryCode"], "OTHER");
    EXPECT_EQ(saved["cashDenominations"].size(), 24u);
    many.push_back(2500);
    input["cashDenominations"] = many;
    EXPECT_EQ(error_key("save_regional_settings", {{"input", input}}), "errors.denominationList");
}

TEST_F(ShopSettings, regional_settings_read_without_a_session_and_saving_needs_an_admin) {
    // Runs before any sign-in and must succeed, so reading the regional settings needs no session.
    EXPECT_EQ(ok("regional_settings")["currencySymbol"], "Rs.");
    Json input = region_json();
    // A missing list is refused while decoding, even with nobody signed in. The complete input on
    // the next call gets as far as the session check and is answered with not_authenticated.
    input.erase("cashDenominations");
    EXPECT_EQ(run("save_regional_settings", {{"input", input}}).outcome, commands::Outcome::refused);
    EXPECT_EQ(error_code("save_regional_settings", {{"input", region_json()}}), "not_authenticated");
    sign_in_as(Role::cashier);
    EXPECT_EQ(error_code("save_regional_settings", {{"input", region_json()}}), "forbidden");
}

// Wraps the three parts of the screen in the one input object the command takes. The logo part is
// an instruction with a kind of keep, set or remove, and set also carries a dataUrl.
Json profile_input(Json profile, Json logo, std::int64_t minutes) {
    return Json{{"input", {{"profile", profile}, {"logo", logo}, {"idleLockMinutes", minutes}}}};
}

// The label says gif although the bytes are meant as a PNG. The mismatch is deliberate: the saving
// test expects image/png back, so the type has to come from the content.
std::string png_url() {
    std::vector<unsigned char> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
    return "data:image/gif;base64," + base64::encode(png);
}

TEST_F(ShopSettings, shop_profile_checks_in_field_order) {
    sign_in_as(Role::admin);
    const Json keep = {{"kind", "keep"}};
    // Each letter takes two bytes in UTF-8, so 80 of them are 160 bytes. The row that accepts this
    // name shows that the limit counts characters, and one more letter is refused.
    std::string urdu80;
    for (int i = 0; i < 80; ++i) urdu80 += "ب";
    struct Row {
        const char* what;
        Change change;
        std::int64_t minutes;
        const char* key;
    };
    // An overlong name gives the same key as a blank one, while the other texts give
    // errors.tooLong. One row has a long email and 0 minutes together and expects the email's key,
    // so the profile is checked before the minutes. Accepted minutes end at 240.
    const std::vector<Row> rows = {
        {"81 Urdu characters", [&](Json& p) { p["shopName"] = urdu80 + "ب"; }, 15, "errors.shopNameRequired"},
        {"blank name", [](Json& p) { p["shopName"] = " \t "; }, 15, "errors.shopNameRequired"},
        {"long address", [](Json& p) { p["address"] = std::string(201, 'a'); }, 15, "errors.tooLong"},
        {"long footer", [](Json& p) { p["footerText"] = std::string(501, 'a'); }, 15, "errors.tooLong"},
        {"profile before minutes", [](Json& p) { p["email"] = std::string(121, 'a'); }, 0, "errors.tooLong"},
        {"no minutes", [](Json&) {}, 0, "errors.idleLock"},
        {"241 minutes", [](Json&) {}, 241, "errors.idleLock"},
        {"80 Urdu characters and 240 minutes", [&](Json& p) { p["shopName"] = urdu80; }, 240, ""},
    };
    for (const auto& row : rows) {
        Json profile = shop_profile_json();
        row.change(profile);
        if (*row.key) {
            EXPECT_EQ(error_key("save_shop_profile", profile_input(profile, keep, row.minutes)), row.key) << row.what;
        } else {
            ok("save_shop_profile", profile_input(profile, keep, row.minutes));
        }
    }
    // The logo is checked too: with a valid profile and valid minutes, a dataUrl that is no image
    // is the only fault left to report.
    EXPECT_EQ(error_key("save_shop_profile",
                        profile_input(shop_profile_json(), {{"kind", "set"}, {"dataUrl", "x"}}, 15)),
              "errors.imageInvalid");
}

TEST_F(ShopSettings, shop_profile_saves_logo_and_minutes) {
    EXPECT_EQ(ok("regional_settings")["countryCode"], "PK");
    std::int64_t admin = sign_in_as(Role::admin);
    auto view = ok("shop_profile");
    EXPECT_TRUE(view["logoDataUrl"].is_null());
    EXPECT_EQ(view["idleLockMinutes"], 15);
    // An unset text comes back as empty and not as null, in contrast to the logo just above.
    EXPECT_EQ(view["profile"]["bankDetails"], "");

    Json profile = shop_profile_json();
    profile["address"] = "  12 Mall Road  ";
    view = ok("save_shop_profile", profile_input(profile, {{"kind", "set"}, {"dataUrl", png_url()}}, 30));
    EXPECT_EQ(view["profile"]["address"], "12 Mall Road");
    EXPECT_EQ(view["idleLockMinutes"], 30);
    // Compares the start only, since the picture's encoded bytes follow the comma.
    EXPECT_EQ(view["logoDataUrl"].get<std::string>().rfind("data:image/png;base64,", 0), 0u);
    EXPECT_EQ(count("SELECT updated_by FROM shop_settings"), admin);
    // The log notes that the logo changed. These two reads are unordered and work because only one
    // save has happened so far.
    EXPECT_NE(text_of("SELECT after_json FROM audit_log").find(R"("logo":"changed")"), std::string::npos);
    EXPECT_NE(text_of("SELECT after_json FROM audit_log").find(R"("address":"12 Mall Road")"), std::string::npos);
    EXPECT_EQ(text_of("SELECT entity || '|' || entity_id FROM audit_log"), "settings|shop_profile");

    // Keep must leave the stored picture alone; the dataUrl is not sent again.
    view = ok("save_shop_profile", profile_input(profile, {{"kind", "keep"}}, 30));
    EXPECT_FALSE(view["logoDataUrl"].is_null());
    view = ok("save_shop_profile", profile_input(profile, {{"kind", "remove"}}, 30));
    EXPECT_TRUE(view["logoDataUrl"].is_null());
    // Removing clears the picture and its media type together, so no half of the pair is left
    // behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM shop_settings WHERE logo IS NULL AND logo_mime IS NULL"), 1);
    // Set, keep and remove each saved once, and each left one entry, including the save that kept
    // everything as it was.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), 3);

    // A picture without its media type shows no logo.
    exec("UPDATE shop_settings SET logo = x'0102', logo_mime = NULL");
    EXPECT_TRUE(ok("shop_profile")["logoDataUrl"].is_null());
}

TEST_F(ShopSettings, shop_profile_input_needs_every_field) {
    sign_in_as(Role::admin);
    Json profile = shop_profile_json();
    // A missing field is not taken as empty: the input is refused, and the message has to name the
    // field so the cause can be found.
    profile.erase("bankDetails");
    auto reply = run("save_shop_profile", profile_input(profile, {{"kind", "keep"}}, 15));
    EXPECT_EQ(reply.outcome, commands::Outcome::refused);
    EXPECT_NE(reply.body.get<std::string>().find("bankDetails"), std::string::npos);
    profile = shop_profile_json();
    // Null does not stand for an empty text either.
    profile["city"] = nullptr;
    EXPECT_EQ(run("save_shop_profile", profile_input(profile, {{"kind", "keep"}}, 15)).outcome,
              commands::Outcome::refused);
    profile = shop_profile_json();
    // An extra field is ignored, so only missing or null ones stop a save.
    profile["website"] = "x";
    ok("save_shop_profile", profile_input(profile, {{"kind", "keep"}}, 15));
    sign_out();
    sign_in_as(Role::manager);
    // The manager is turned away from saving, but the read after it succeeds: viewing the shop
    // profile does not need the admin role.
    EXPECT_EQ(error_code("save_shop_profile", profile_input(shop_profile_json(), {{"kind", "keep"}}, 15)), "forbidden");
    EXPECT_EQ(ok("shop_profile")["profile"]["shopName"], "Al-Madina Oil Service");
}

}  // namespace
}  // namespace tdm::testing
