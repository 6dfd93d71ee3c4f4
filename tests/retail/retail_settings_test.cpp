// The retail settings and the labour commission rate: bounds, what is stored, who may change them
// and the audit entry each change leaves.
#include <gtest/gtest.h>

#include "db/repo/settings.h"
#include "retail/retail_shop.h"

namespace tdm::testing {
namespace {

// Built from a default-constructed struct rather than a literal, so the tests keep sending a
// complete record when a field or a default changes.
Json defaults() { return wire::write(repo::RetailSettings{}); }

// Changes one field of a complete, valid record, so a rejected save can be put down to that field
// alone. A key that does not exist would be added, not reported, so the spelling matters.
Json with(const std::string& key, Json value) {
    Json settings = defaults();
    settings[key] = std::move(value);
    return settings;
}

class RetailSettingsCommands : public RetailShop {};

// The cases sit on both sides of each limit. Accepted ones are really stored, but each case starts
// again from the defaults, so their order does not matter. The Arabic-Indic prefix takes four
// bytes, no longer than the accepted "2100", so its length alone does not explain the refusal:
// only ASCII digits count.
TEST_F(RetailSettingsCommands, bounds_of_each_setting) {
    sign_in_as(Role::admin);
    // Legend: field, value, accepted.
    struct Case {
        const char* field;
        Json value;
        bool accepted;
    } cases[] = {
        {"returnPolicyDays", 0, true},
        {"returnPolicyDays", 365, true},
        {"returnPolicyDays", 366, false},
        {"returnPolicyDays", -1, false},
        {"scaleBarcodePrefix", "", true},
        {"scaleBarcodePrefix", "2100", true},
        {"scaleBarcodePrefix", "12345", false},
        {"scaleBarcodePrefix", "2A", false},
        {"scaleBarcodePrefix", "\xD9\xA2\xD9\xA1", false},  // Arabic-Indic digits
        {"scaleItemDigits", 1, true},
        {"scaleItemDigits", 7, true},
        {"scaleItemDigits", 0, false},
        {"scaleItemDigits", 8, false},
        {"scaleValueDigits", 1, true},
        {"scaleValueDigits", 7, true},
        {"scaleValueDigits", 0, false},
        {"scaleValueDigits", 8, false},
        {"scaleValueKind", "price", true},
        {"scaleValueKind", "Weight", false},
        {"scaleValueKind", " weight", false},
        {"loyaltyRupeesPerPoint", 1, true},
        {"loyaltyRupeesPerPoint", 100000, true},
        {"loyaltyRupeesPerPoint", 0, false},
        {"loyaltyRupeesPerPoint", 100001, false},
        {"loyaltyPointValuePaisa", 0, false},
        {"loyaltyPointValuePaisa", 100000, true},
        {"loyaltyMinRedeemPoints", 0, true},
        {"loyaltyMinRedeemPoints", 1000000, true},
        {"loyaltyMinRedeemPoints", 1000001, false},
        {"loyaltyExpiryDays", 3650, true},
        {"loyaltyExpiryDays", 3651, false},
        {"loyaltyExpiryDays", -1, false},
    };
    for (const auto& c : cases) {
        auto reply = run("save_retail_settings", {{"settings", with(c.field, c.value)}});
        if (c.accepted) {
            EXPECT_EQ(reply.outcome, commands::Outcome::ok) << c.field << " " << c.value << reply.body.dump();
        } else {
            // The outcome is error, not the refused that an incomplete record gets: the record has
            // every field and fails on a value.
            EXPECT_EQ(reply.outcome, commands::Outcome::error) << c.field << " " << c.value;
            EXPECT_EQ(reply.body.value("messageKey", ""), "errors.retailSettings") << c.field << " " << c.value;
        }
    }
}

TEST_F(RetailSettingsCommands, a_save_stores_the_trimmed_prefix_and_answers_what_is_read_back) {
    sign_in_as(Role::admin);
    // Nothing has been saved yet, so the stored starting values must agree with the struct's
    // defaults.
    EXPECT_EQ(ok("retail_settings"), defaults());
    Json settings = defaults();
    // Five characters with the spaces. A five-character prefix is rejected, so trimming has to
    // come before the length and digit checks.
    settings["scaleBarcodePrefix"] = "  21 ";
    // Both digit counts stand at their maximum together, which shows that each limit is checked on
    // its own and not as a sum.
    settings["scaleItemDigits"] = 7;
    settings["scaleValueDigits"] = 7;
    settings["scaleValueKind"] = "price";
    settings["loyaltyExpiryDays"] = 90;
    auto answer = ok("save_retail_settings", {{"settings", settings}});
    EXPECT_EQ(answer["scaleBarcodePrefix"], "21");
    EXPECT_EQ(answer["loyaltyExpiryDays"], 90);
    // Reading again as another user and comparing the whole record shows that the answer was the
    // stored state and not an echo of the input.
    sign_in_as(Role::cashier);
    EXPECT_EQ(ok("retail_settings"), answer);
}

TEST_F(RetailSettingsCommands, every_save_is_audited_with_before_and_after) {
    auto admin = sign_in_as(Role::admin);
    // Saving unchanged values still counts as a save, hence the two entries expected below. It
    // also fixes the state that the second save must report as its before.
    ok("save_retail_settings", {{"settings", defaults()}});
    ok("save_retail_settings", {{"settings", with("returnPolicyDays", 14)}});
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'retail_settings' AND entity = 'settings' "
                    "AND entity_id = '1'"),
              2);
    // The highest id is the second save: 7 days is the default stored by the first one, 14 is what
    // replaced it.
    auto before = Json::parse(*text("SELECT before_json FROM audit_log ORDER BY id DESC LIMIT 1"));
    auto after = Json::parse(*text("SELECT after_json FROM audit_log ORDER BY id DESC LIMIT 1"));
    EXPECT_EQ(before["returnPolicyDays"], 7);
    EXPECT_EQ(after["returnPolicyDays"], 14);
    EXPECT_EQ(number("SELECT updated_by FROM shop_settings WHERE id = 1"), admin);
    EXPECT_EQ(*text("SELECT updated_at FROM shop_settings WHERE id = 1"), kStartInstant);
}

TEST_F(RetailSettingsCommands, only_an_admin_may_save_and_anyone_signed_in_may_read) {
    // Has to come before the first sign-in, since it tests the call without a user.
    EXPECT_EQ(error_code("retail_settings"), "not_authenticated");
    sign_in_as(Role::manager);
    // The record is complete and valid, so the role is the only reason left for the refusal.
    EXPECT_EQ(error_code("save_retail_settings", {{"settings", defaults()}}), "forbidden");
    ok("retail_settings");
    // An incomplete record is refused before the body runs.
    sign_in_as(Role::admin);
    Json partial = defaults();
    partial.erase("loyaltyExpiryDays");
    EXPECT_EQ(run("save_retail_settings", {{"settings", partial}}).outcome, commands::Outcome::refused);
}

class LabourCommission : public RetailShop {};

// The rate runs from 0 to 10000, where 10000 is the whole amount and 1000 therefore a tenth of it.
TEST_F(LabourCommission, the_rate_is_kept_within_zero_and_the_whole_amount) {
    sign_in_as(Role::admin);
    EXPECT_EQ(ok("labour_commission"), 0);
    EXPECT_EQ(ok("set_labour_commission", {{"bp", 10000}}), 10000);
    EXPECT_EQ(ok("set_labour_commission", {{"bp", 0}}), 0);
    // Leaves a rate that is neither a limit nor the starting 0, so the last read can show that the
    // rejected values changed nothing.
    EXPECT_EQ(ok("set_labour_commission", {{"bp", 1000}}), 1000);
    // The smallest 64-bit value has 32 zero low bits; cut down to 32 bits before the check it
    // would pass as a valid 0.
    for (std::int64_t bp : {std::int64_t{10001}, std::int64_t{-1}, INT64_MIN}) {
        EXPECT_EQ(error_key("set_labour_commission", {{"bp", bp}}), "errors.commission") << bp;
    }
    EXPECT_EQ(ok("labour_commission"), 1000);
}

// The rate is 0 from the start, so this call changes no value and yet must leave a stamp and an
// entry.
TEST_F(LabourCommission, setting_the_same_rate_still_stamps_and_audits) {
    auto admin = sign_in_as(Role::admin);
    ok("set_labour_commission", {{"bp", 0}});
    EXPECT_EQ(*text("SELECT updated_at FROM shop_settings WHERE id = 1"), kStartInstant);
    EXPECT_EQ(*text("SELECT after_json FROM audit_log WHERE action = 'labour_commission'"), "{\"bp\":0}");
    EXPECT_EQ(number("SELECT user_id FROM audit_log WHERE action = 'labour_commission'"), admin);
    // Unlike a settings save, a rate change records only the new value; before_json stays null.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE action = 'labour_commission' AND entity = 'settings' "
                    "AND entity_id = '1' AND before_json IS NULL AND reason IS NULL"),
              1);
}

TEST_F(LabourCommission, only_an_admin_may_change_the_rate) {
    sign_in_as(Role::cashier);
    EXPECT_EQ(error_code("set_labour_commission", {{"bp", 500}}), "forbidden");
    // A cashier may read the rate, and the unchanged 0 shows that the forbidden call stored
    // nothing.
    EXPECT_EQ(ok("labour_commission"), 0);
    sign_out();
    EXPECT_EQ(error_code("labour_commission"), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
