// First-run setup: the whole wizard answer is checked before anything is written, then stored in
// one transaction; a shop is set up once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "services/access/secrets.h"
#include "setup/setup_fixture.h"
#include "util/base64.h"

namespace tdm::testing {
namespace {

// Runs complete_setup and industry_catalog as commands and compares their answers, the stored rows
// and the audit entry with exact text. Tests of setup take setup_input(), change a few fields and
// look at the error or at columns joined into one string. Where several inputs must each succeed,
// fresh_shop() comes first, because a shop that is set up refuses another setup. Inputs that are
// refused share one database, so the counts afterwards cover them all.
class FirstRunSetup : public SetupShop {
protected:
    // code:name:active of every payment type, in their order.
    std::string payment_rows() {
        // The sort sits in the inner query so that group_concat receives rows already in order; id
        // settles equal sort_order values.
        return text_of("SELECT group_concat(code || ':' || name || ':' || is_active, ' ') FROM "
                       "(SELECT code, name, is_active FROM payment_types ORDER BY sort_order, id)");
    }
};

// Makes a data URL whose bytes begin like a PNG while its header says GIF, so a test can tell
// which of the two decides the type. Filler follows the 12 head bytes: png_data_url(600'000) holds
// 600,012 bytes before encoding, enough to exceed the size limit.
std::string png_data_url(std::size_t extra_bytes = 0) {
    constexpr unsigned char kHead[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
    std::vector<unsigned char> bytes(std::size(kHead) + extra_bytes, 0x41);
    std::copy(std::begin(kHead), std::end(kHead), bytes.begin());
    return "data:image/gif;base64," + base64::encode(bytes);
}

TEST_F(FirstRunSetup, stores_the_whole_shop_in_one_call) {
    auto result = complete_setup(setup_input());
    std::int64_t admin = result["adminUserId"].get<std::int64_t>();
    std::string code = result["recoveryCode"].get<std::string>();
    // Three groups of four characters with two dashes make 4 + 1 + 4 + 1 + 4 = 14, which puts the
    // dashes at positions 4 and 9.
    ASSERT_EQ(code.size(), 14u);
    EXPECT_EQ(code[4], '-');
    EXPECT_EQ(code[9], '-');
    // Nine categories are reported as added, while the catalog part of the audit entry below
    // counts ten. The tenth exists only when starting data is asked for; without it the table
    // stays empty.
    EXPECT_EQ(result["defaultsAdded"].dump(), R"({"categories":9,"services":4,"packages":0,"freeServices":5})");

    EXPECT_EQ(count("SELECT setup_complete FROM shop_settings"), 1);
    // The settings row names no user as its updater, while the business profile below names the
    // admin that this same call created.
    EXPECT_EQ(count("SELECT COUNT(*) FROM shop_settings WHERE updated_by IS NULL"), 1);
    EXPECT_EQ(text_of(
                  "SELECT shop_name || '|' || city || '|' || invoice_prefix || '|' || page_size FROM shop_settings"),
              "Al-Madina Oil Service|Lahore|INV|a5");
    EXPECT_EQ(text_of("SELECT username || '|' || role || '|' || auth_kind FROM users"), "bilal|admin|pin");
    EXPECT_EQ(text_of("SELECT industry || '|' || profile_version || '|' || updated_by FROM business_profile"),
              "oil_change|1|" + std::to_string(admin));
    EXPECT_EQ(enabled_modules(),
              (std::vector<std::string>{"vehicles", "service_due", "services", "loose_units", "commission", "credit"}));
    // Every module of the catalog has a row, switched on or not, which is why enabled_modules()
    // filters on enabled.
    EXPECT_EQ(count("SELECT COUNT(*) FROM business_modules"), 21);
    // Only the hash of the normalised recovery code is stored.
    std::string stored = text_of("SELECT value FROM app_meta WHERE key = 'admin_recovery_hash'");
    EXPECT_TRUE(access::verify_secret(access::normalize_code(code), stored));
    EXPECT_EQ(stored.find(code), std::string::npos);

    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), 1);
    // In SQL, joining text with NULL gives NULL for the whole string, so the missing entity_id is
    // turned into a word first.
    EXPECT_EQ(text_of("SELECT action || '|' || entity || '|' || IFNULL(entity_id, 'NULL') || '|' || user_id FROM "
                      "audit_log"),
              "setup|system|NULL|" + std::to_string(admin));
    // The keys of the audit text are in alphabetical order at each level, unlike those in the
    // command's answer, so a new key has to go in its sorted place here.
    EXPECT_EQ(text_of("SELECT after_json FROM audit_log"),
              R"({"admin":"bilal","catalog":{"categories":10,"freeServices":5,"packages":0,"products":0,"services":4},)"
              R"("defaultsAdded":{"categories":9,"freeServices":5,"packages":0,"services":4},"industry":"oil_change",)"
              R"("modules":["vehicles","service_due","services","loose_units","commission","credit"],)"
              R"("profileVersion":1,"shopName":"Al-Madina Oil Service","startingData":true})");
    // Nobody is signed in afterwards; the new admin signs in with the chosen PIN.
    EXPECT_FALSE(state->session());
    ok("login", {{"userId", admin}, {"secret", "1234"}});
}

// Legend: what is wrong, how the input is changed, the expected message key. The first failing
// check in step order wins.
TEST_F(FirstRunSetup, checks_run_in_order_before_anything_is_written) {
    using Change = std::function<void(Json&)>;
    // The key is compared exactly, and what only labels a failing row in the test output.
    struct Row {
        const char* what;
        Change change;
        const char* key;
    };
    const std::vector<Row> rows = {
        {"blank shop name", [](Json& j) { j["shop"]["shopName"] = "   "; }, "errors.shopNameRequired"},
        {"long city", [](Json& j) { j["shop"]["city"] = std::string(61, 'x'); }, "errors.tooLong"},
        {"shop before region",
         [](Json& j) {
             // Two fields are wrong at once: the expected key shows which check comes first. The
             // other rows named "before" work the same way.
             j["shop"]["shopName"] = "";
             j["region"]["timezone"] = "Mars/Base";
         },
         "errors.shopNameRequired"},
        {"unknown time zone", [](Json& j) { j["region"]["timezone"] = "Mars/Base"; }, "errors.timezone"},
        {"logo too large", [](Json& j) { j["logoDataUrl"] = png_data_url(600'000); }, "errors.imageTooLarge"},
        {"logo not a picture", [](Json& j) { j["logoDataUrl"] = "data:image/png;base64,QUJD"; }, "errors.imageInvalid"},
        {"industry in capitals", [](Json& j) { j["industry"] = "Oil_change"; }, "errors.unknownIndustry"},
        {"singular module id", [](Json& j) { j["modules"] = Json::array({"vehicle"}); }, "errors.unknownModule"},
        {"blank admin name", [](Json& j) { j["adminName"] = "   "; }, "errors.nameRequired"},
        {"61-character admin name", [](Json& j) { j["adminName"] = std::string(61, 'a'); }, "errors.nameRequired"},
        {"bad username before bad PIN",
         [](Json& j) {
             j["adminUsername"] = "b l";
             j["adminSecret"] = "12a4";
         },
         "errors.usernameFormat"},
        {"PIN with a letter", [](Json& j) { j["adminSecret"] = "12a4"; }, "errors.pinFormat"},
        {"short password",
         [](Json& j) {
             // The kind changes together with the secret, so that the password rule judges "abc"
             // and not the PIN rule.
             j["adminAuthKind"] = "password";
             j["adminSecret"] = "abc";
         },
         "errors.passwordFormat"},
        {"12-character prefix", [](Json& j) { j["invoice"]["invoicePrefix"] = "ABCDEF123456"; },
         "errors.invoicePrefix"},
        {"prefix before rate",
         [](Json& j) {
             j["invoice"]["invoicePrefix"] = "A_B";
             j["invoice"]["gstRateBp"] = -1;
         },
         "errors.invoicePrefix"},
        {"rate over 100%", [](Json& j) { j["invoice"]["gstRateBp"] = 10001; }, "errors.gstRate"},
        {"negative rate", [](Json& j) { j["invoice"]["gstRateBp"] = -1; }, "errors.gstRate"},
    };
    // The rows can share one shop because each setup is refused. If any of them wrote something,
    // the three counts after the loop would show it.
    for (const auto& row : rows) {
        Json input = setup_input();
        row.change(input);
        EXPECT_EQ(error_key("complete_setup", {{"input", input}}), row.key) << row.what;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 0);
    EXPECT_EQ(count("SELECT setup_complete FROM shop_settings"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), 0);
}

TEST_F(FirstRunSetup, boundary_values_pass_the_checks) {
    Json input = setup_input();
    // Sixty characters is the longest admin name accepted; the test above shows 61 refused.
    // Likewise a rate of 10000, which is 100%, passes here while 10001 fails there.
    input["adminName"] = std::string(60, 'a');
    // Surrounding blanks are cut and the username is stored in lower case, while the invoice
    // prefix below goes to upper case: "  inv-1 " becomes "INV-1".
    input["adminUsername"] = "  Owner.One ";
    input["invoice"]["invoicePrefix"] = "  inv-1 ";
    input["invoice"]["gstRateBp"] = 10000;
    // Two money decimals lead to round_to_rupee = 0 in the settings row checked below.
    input["region"]["moneyDecimals"] = 2;
    input["shop"]["shopName"] = "  Al-Madina  ";
    complete_setup(input);
    EXPECT_EQ(text_of("SELECT username FROM users"), "owner.one");
    EXPECT_EQ(text_of("SELECT invoice_prefix || '|' || gst_rate_bp || '|' || round_to_rupee || '|' || shop_name "
                      "FROM shop_settings"),
              "INV-1|10000|0|Al-Madina");
}

// Legend: modules sent, gstEnabled, creditAllowed, modules stored.
TEST_F(FirstRunSetup, modules_are_closed_and_follow_the_gst_and_credit_switches) {
    struct Row {
        std::vector<std::string> sent;
        bool gst;
        bool credit;
        std::vector<std::string> stored;
    };
    // Closing adds what a module requires: job_cards brings vehicles and services, and
    // creditAllowed adds credit. In the second row gst is dropped because its switch is off. In
    // the third, credit goes and gst comes in. The stored list follows the catalog's module order,
    // not the order sent.
    const std::vector<Row> rows = {
        {{"job_cards"}, false, true, {"vehicles", "services", "job_cards", "credit"}},
        {{"gst"}, false, false, {}},
        {{"credit", "quick_sale"}, true, false, {"quick_sale", "gst"}},
    };
    for (const auto& row : rows) {
        // A successful setup ends the shop's chance of another one, so each row needs its own
        // database.
        fresh_shop();
        Json input = setup_input();
        input["modules"] = row.sent;
        input["invoice"]["gstEnabled"] = row.gst;
        input["invoice"]["creditAllowed"] = row.credit;
        input["startingData"] = false;
        complete_setup(input);
        EXPECT_EQ(enabled_modules(), row.stored) << Json(row.sent).dump();
    }
}

TEST_F(FirstRunSetup, a_second_setup_is_refused_only_after_its_checks) {
    complete_setup(setup_input());
    Json again = setup_input();
    // A different username rules out a duplicate name as the reason for the refusal.
    again["adminUsername"] = "other";
    EXPECT_EQ(error_code("complete_setup", {{"input", again}}), "already_set_up");
    // The same repeated setup now also has a blank shop name, and that error wins: the input
    // checks come before the question whether the shop is already set up.
    again["shop"]["shopName"] = "";
    EXPECT_EQ(error_key("complete_setup", {{"input", again}}), "errors.shopNameRequired");
    EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories"), 10);
}

TEST_F(FirstRunSetup, a_database_with_any_user_counts_as_set_up) {
    sign_in_as(Role::cashier);
    sign_out();
    // Even an inactive user blocks the setup. The setup_complete flag is still 0 afterwards, so it
    // is the user row that causes the refusal and not the flag.
    exec("UPDATE users SET is_active = 0");
    EXPECT_EQ(error_key("complete_setup", {{"input", setup_input()}}), "errors.alreadySetUp");
    EXPECT_EQ(count("SELECT setup_complete FROM shop_settings"), 0);
    EXPECT_EQ(text_of("SELECT shop_name FROM shop_settings"), "");
}

TEST_F(FirstRunSetup, a_logo_is_stored_only_when_one_is_given) {
    // Null and an empty string both mean no logo, and both leave the picture and its type NULL.
    for (Json logo : {Json(nullptr), Json("")}) {
        fresh_shop();
        Json input = setup_input();
        input["logoDataUrl"] = logo;
        complete_setup(input);
        EXPECT_EQ(count("SELECT COUNT(*) FROM shop_settings WHERE logo IS NULL AND logo_mime IS NULL"), 1);
    }
    fresh_shop();
    Json input = setup_input();
    input["logoDataUrl"] = png_data_url();
    complete_setup(input);
    // The type comes from the bytes, not from what the data URL declares.
    EXPECT_EQ(text_of("SELECT logo_mime FROM shop_settings"), "image/png");
}

TEST_F(FirstRunSetup, starting_data_can_be_left_out) {
    Json input = setup_input();
    input["startingData"] = false;
    auto result = complete_setup(input);
    EXPECT_EQ(result["defaultsAdded"].dump(), R"({"categories":0,"services":0,"packages":0,"freeServices":0})");
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories") + count("SELECT COUNT(*) FROM products"), 0);
    EXPECT_NE(text_of("SELECT after_json FROM audit_log")
                  .find(R"("catalog":{"categories":0,"freeServices":0,"packages":0,"products":0,"services":0})"),
              std::string::npos);
    // The reminder rules follow the profile all the same.
    EXPECT_EQ(count("SELECT interval_days FROM reminder_rules WHERE kind = 'dormant'"), 60);
}

TEST_F(FirstRunSetup, payment_methods_switch_wallets_and_add_new_types) {
    Json input = setup_input();
    // "easypaisa" matches its type without regard to case and stays on, while JazzCash is not
    // named and goes off. The blank and the 41-character name are skipped without an error, and
    // UPI becomes a new type with the code "upi". Cash, card, bank transfer and cheque stay on
    // without being named.
    input["paymentMethods"] = Json::array({"easypaisa", "  ", "UPI", std::string(41, 'x')});
    complete_setup(input);
    EXPECT_EQ(payment_rows(), "cash:Cash:1 card:Card:1 jazzcash:JazzCash:0 easypaisa:Easypaisa:1 bank:Bank transfer:1 "
                              "cheque:Cheque:1 store_credit:Store credit:1 exchange:Exchange:0 upi:UPI:1");
}

TEST_F(FirstRunSetup, payment_methods_named_again_come_back_and_codes_never_collide) {
    // Card starts switched off to show that naming it, in any case, switches it on again.
    exec("UPDATE payment_types SET is_active = 0 WHERE code = 'card'");
    // The sort_order of 50 places this row between store credit and exchange in the expected text.
    // It stays active although the setup does not name it.
    exec("INSERT INTO payment_types (uuid, code, name, sort_order, created_at, updated_at) "
         "VALUES ('u1', 'custom10', 'Old', 50, 'x', 'x')");
    Json input = setup_input();
    // Nine types exist, so a name without ASCII letters or digits would get custom10, which is
    // taken: it gets custom11. The system row "exchange" is never switched on.
    input["paymentMethods"] = Json::array({"CARD", "Exchange", "ایزی", "جاز"});
    complete_setup(input);
    EXPECT_EQ(payment_rows(), "cash:Cash:1 card:Card:1 jazzcash:JazzCash:0 easypaisa:Easypaisa:0 bank:Bank transfer:1 "
                              "cheque:Cheque:1 store_credit:Store credit:1 custom10:Old:1 exchange:Exchange:0 "
                              "custom11:ایزی:1 custom12:جاز:1");
}

}  // namespace
}  // namespace tdm::testing

namespace tdm::testing {
namespace {

TEST_F(FirstRunSetup, the_industry_catalog_answers_before_anyone_signs_in) {
    auto catalog = ok("industry_catalog");
    ASSERT_EQ(catalog["industries"].size(), 12u);
    ASSERT_EQ(catalog["modules"].size(), 21u);
    // The positions are part of the check: job_cards is the fourth module and warehouses the last
    // of 21, so inserting or moving a module breaks these lines.
    EXPECT_EQ(catalog["modules"][3].dump(), R"({"id":"job_cards","requires":["vehicles","services"]})");
    EXPECT_EQ(catalog["modules"][20].dump(), R"({"id":"warehouses","requires":[]})");
    const Json& workshop = catalog["industries"][2];
    EXPECT_EQ(workshop["startScreen"], "job_cards");
    EXPECT_EQ(workshop["pageSize"], "a4");
    EXPECT_EQ(workshop["freeServices"], Json::array());
    const Json& wash = catalog["industries"][3];
    EXPECT_EQ(wash["pageSize"], "thermal80");
    EXPECT_EQ(wash["packageNames"].dump(),
              R"(["Exterior wash","Interior cleaning","Full wash","Engine wash","Full detailing"])");
    // Card modules come closed and in module order, whatever order the profile lists them in.
    EXPECT_EQ(catalog["industries"][7]["modules"].dump(),
              R"(["loose_units","variants","batches_expiry","quick_sale","loyalty","exchanges","warehouses"])");
    EXPECT_EQ(catalog["industries"][11].dump(),
              R"({"id":"other_retail","version":1,"group":"retail","icon":"shopping-bag","layout":"retail",)"
              R"("startScreen":"pos","pageSize":"thermal80","modules":["quick_sale"],"categoryNames":["General"],)"
              R"("serviceNames":[],"packageNames":[],"freeServices":[],"productFields":["code","barcode","brand",)"
              R"("unit","reorder","supplier"],"customerFields":["phone","address"]})");
    // Asking twice must give the same text, key order included.
    EXPECT_EQ(ok("industry_catalog").dump(), catalog.dump());
}

}  // namespace
}  // namespace tdm::testing
