// The counter's starting context: only active lists, the user's own permissions, the business day.
#include "sales/sales_shop.h"

namespace tdm::testing {
namespace {

using PosContextTest = SalesShop;

// Walks through whatever permissions come back instead of naming them, so a new boolean flag is
// covered without changing the test. The discount limit is not a boolean and is checked by itself:
// for an admin it reads "none" and 0.
TEST_F(PosContextTest, admin_holds_every_flag_whatever_the_stored_row_says) {
    auto context = ok("pos_context");
    for (const auto& [key, value] : context["permissions"].items()) {
        if (value.is_boolean()) {
            EXPECT_TRUE(value.get<bool>()) << key;
        }
    }
    EXPECT_EQ(context["permissions"]["maxDiscountKind"], "none");
    EXPECT_EQ(context["permissions"]["maxDiscountValue"], 0);
    EXPECT_EQ(context["today"], "2026-10-09");
    // The rate and the caption appear both at the top level and inside the settings, and the two
    // copies have to agree.
    EXPECT_EQ(context["gstRateBp"], context["settings"]["gstRateBp"]);
    EXPECT_EQ(context["additionalTextCaption"], context["settings"]["additionalTextCaption"]);
}

TEST_F(PosContextTest, cashier_gets_the_stored_flags_and_limit) {
    auto id = sign_in_with(Role::cashier, {"can_edit_invoice"});
    exec("UPDATE user_permissions SET max_discount_kind = 'percent', max_discount_value = 500 WHERE user_id = " +
         std::to_string(id));
    auto p = ok("pos_context")["permissions"];
    EXPECT_TRUE(p["canEditInvoice"].get<bool>());
    EXPECT_FALSE(p["canDeleteInvoice"].get<bool>());
    EXPECT_EQ(p["maxDiscountKind"], "percent");
    EXPECT_EQ(p["maxDiscountValue"], 500);

    // A cashier without a permissions row gets not_found; the context does not fall back to a set
    // of empty rights.
    exec("DELETE FROM user_permissions WHERE user_id = " + std::to_string(id));
    EXPECT_EQ(error_code("pos_context"), "not_found");
}

TEST_F(PosContextTest, lists_only_what_can_be_picked) {
    exec("UPDATE payment_types SET is_active = 0 WHERE code = 'card'");
    insert("INSERT INTO free_services (uuid, name, is_active, created_at, updated_at) VALUES (?1, 'Air', 1, ?2, ?2)",
           uuid(), now_text());
    insert("INSERT INTO free_services (uuid, name, is_active, created_at, updated_at) VALUES (?1, 'Old', 0, ?2, ?2)",
           uuid(), now_text());
    add_staff("Zahid");
    // The lower-case name is added second and still expected first. Plain byte order would put
    // Zahid ahead, as capitals sort before small letters.
    add_staff("asad");
    auto gone = add_staff("Gone");
    exec("UPDATE staff SET deleted_at = '2026-10-01T00:00:00.000Z' WHERE id = " + std::to_string(gone));
    auto idle = add_staff("Idle");
    exec("UPDATE staff SET is_active = 0 WHERE id = " + std::to_string(idle));

    auto context = ok("pos_context");
    for (const auto& type : context["paymentTypes"]) EXPECT_NE(type["code"], "card");
    // The exchange type is left out too, although this test did not switch it off.
    for (const auto& type : context["paymentTypes"]) EXPECT_NE(type["code"], "exchange");
    ASSERT_EQ(context["freeServices"].size(), 1u);
    EXPECT_EQ(context["freeServices"][0]["name"], "Air");
    ASSERT_EQ(context["staff"].size(), 2u);
    EXPECT_EQ(context["staff"][0]["data"]["name"], "asad");
    EXPECT_TRUE(context["staff"][0]["userName"].is_null());

    exec("UPDATE free_services SET is_active = 0");
    // With no active service the answer must still be an array; a null would also have size 0, so
    // the size alone would not tell.
    EXPECT_TRUE(ok("pos_context")["freeServices"].is_array());
    EXPECT_EQ(ok("pos_context")["freeServices"].size(), 0u);
}

TEST_F(PosContextTest, today_honours_the_business_day_start_hour) {
    // With the day starting at 4, half past one in the night still belongs to the day before, so
    // today stays the 9th.
    exec("UPDATE shop_settings SET timezone = 'Asia/Karachi', business_day_start_hour = 4");
    set_clock("2026-10-09T20:30:00.000Z");  // 01:30 on the 10th in Karachi
    sign_in_as(Role::admin);
    EXPECT_EQ(ok("pos_context")["today"], "2026-10-09");
}

}  // namespace
}  // namespace tdm::testing
