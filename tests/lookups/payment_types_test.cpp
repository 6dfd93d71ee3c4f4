// Payment types: codes made once from the name and never colliding, names unique ignoring ASCII
// case, and built-in types that keep their kind and stay active.
#include <gtest/gtest.h>

#include "db/repo/catalog/lookups.h"
#include "lookups/catalog_shop.h"

namespace tdm::testing {
namespace {

class PaymentTypes : public CatalogShop {
protected:
    static Json args(std::optional<std::int64_t> id, const std::string& name, bool cash = false, bool active = true) {
        return Json{{"id", id ? Json(*id) : Json(nullptr)}, {"name", name}, {"isCash", cash}, {"isActive", active}};
    }
    // Creates and answers the new type as listed (the last row).
    Json create(const std::string& name, bool cash = false, bool active = true) {
        return ok("save_payment_type", args(std::nullopt, name, cash, active)).back();
    }
    std::int64_t id_of(const std::string& code) {
        auto conn = state->lock_db();
        return **conn->query_int("SELECT id FROM payment_types WHERE code = ?1", code);
    }
};

TEST_F(PaymentTypes, a_new_shop_lists_the_seeded_types) {
    auto rows = ok("list_payment_types");
    EXPECT_EQ(column<std::string>(rows, "code"),
              (std::vector<std::string>{"cash", "card", "jazzcash", "easypaisa", "bank", "cheque", "store_credit",
                                        "exchange"}));
    EXPECT_EQ(rows[0], Json::parse(R"({"id":1,"code":"cash","name":"Cash","isCash":true,"isSystem":true,
        "isActive":true})"));
    EXPECT_EQ(rows.back()["isActive"], false);
    EXPECT_EQ(rows.back()["isSystem"], true);
}

TEST_F(PaymentTypes, codes_of_new_types) {
    // Its letters make a stored code: "custom" and the count of stored types plus one.
    auto easy = create("Easy Paisa", false, false);
    EXPECT_EQ(easy["code"], "custom9");
    EXPECT_EQ(easy["isActive"], true);  // a new type always starts active
    EXPECT_EQ(easy["isSystem"], false);
    EXPECT_EQ(count("SELECT sort_order FROM payment_types WHERE code = 'custom9'"), 100);

    // Legend: name, code given (the count of stored types grows by one each row).
    struct Case {
        std::string name;
        std::string code;
    } cases[] = {
        {"\xD9\x86\xD9\x82\xD8\xAF", "custom10"},  // no ASCII letter or digit
        {"Custom 12", "custom12"},
        {"!!!", "custom13"},  // custom12 is taken: count up, never collide
        {"Online Transfer 2", "onlinetransfer2"},
        {"Visa-Card", "visacard"},
    };
    for (const auto& c : cases) EXPECT_EQ(create(c.name)["code"], c.code) << c.name;
}

TEST_F(PaymentTypes, the_code_rule) {
    std::vector<repo::PaymentType> stored = {{1, "cash", "Cash"}, {2, "custom3", "Custom 3"}};
    EXPECT_EQ(repo::derive_payment_type_code("Bank Al-Habib 24", stored), "bankalhabib24");
    EXPECT_EQ(repo::derive_payment_type_code("CASH!", stored), "custom4");
    EXPECT_EQ(repo::derive_payment_type_code("", {}), "custom1");
}

TEST_F(PaymentTypes, names_are_unique_ignoring_ascii_case) {
    // Legend: id (none = create), name, expected error key ("" = saved).
    struct Case {
        std::optional<std::int64_t> id;
        std::string name;
        std::string error;
    } cases[] = {
        {std::nullopt, "cash", "errors.paymentTypeTaken"},
        {std::nullopt, "CASH", "errors.paymentTypeTaken"},
        {std::nullopt, "exchange", "errors.paymentTypeTaken"},  // built in and switched off
        {std::nullopt, "Easy Paisa", ""},                       // the space makes it another name
        {2, "easypaisa", "errors.paymentTypeTaken"},
        {2, "CARD", ""},  // its own name in other case
        {std::nullopt, std::string(41, 'p'), "errors.nameRequired"},
        {std::nullopt, "  ", "errors.nameRequired"},
        {std::nullopt, std::string(40, 'p'), ""},
    };
    for (const auto& c : cases) {
        auto reply = run("save_payment_type", args(c.id, c.name));
        if (c.error.empty()) {
            EXPECT_EQ(reply.outcome, commands::Outcome::ok) << c.name << ": " << reply.body.dump();
        } else {
            EXPECT_EQ(reply.body.value("messageKey", ""), c.error) << c.name;
        }
    }
}

TEST_F(PaymentTypes, built_in_types_keep_their_kind_and_stay_active) {
    auto rows = ok("save_payment_type", args(id_of("cash"), "Naqd", false, false));
    EXPECT_EQ(rows[0], Json::parse(R"({"id":1,"code":"cash","name":"Naqd","isCash":true,"isSystem":true,
        "isActive":true})"));
    auto entry = *last_audit();
    EXPECT_EQ(entry.action, "save");
    EXPECT_EQ(entry.entity, "payment_type");
    EXPECT_EQ(*entry.after, Json::parse(R"({"isActive":false,"isCash":false,"name":"Naqd"})"));

    rows = ok("save_payment_type", args(id_of("exchange"), "Exchange", false, false));
    EXPECT_EQ(rows.back()["isActive"], true);  // a built-in type is active after any save

    rows = ok("save_payment_type", args(id_of("card"), "Card", true, false));
    EXPECT_EQ(rows[1]["isCash"], true);
    EXPECT_EQ(rows[1]["isActive"], false);
}

TEST_F(PaymentTypes, refusals_come_in_order) {
    sign_in(Role::manager);
    EXPECT_EQ(error_code("save_payment_type", args(std::nullopt, "")), "forbidden");
    sign_in(Role::admin);
    auto audits = audit_count();
    EXPECT_EQ(error_code("save_payment_type", args(9999, "Nowhere")), "not_found");
    EXPECT_EQ(error_key("save_payment_type", args(9999, "Cheque")), "errors.paymentTypeTaken");
    EXPECT_EQ(count("SELECT COUNT(*) FROM payment_types"), 8);
    refuse_writes();
    EXPECT_EQ(error_key("save_payment_type", args(std::nullopt, std::string(41, 'x'))), "errors.nameRequired");
    EXPECT_EQ(error_code("save_payment_type", args(std::nullopt, "Cash")), "clock");
    EXPECT_EQ(audit_count(), audits);
    sign_out();
    EXPECT_EQ(error_code("list_payment_types"), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
