// The customer store reads each row through the checked reader: a stored row missing a value the
// record needs is a fault of the database, answered as one, never an empty text or a 0.
#include <gtest/gtest.h>

#include "customers/customer_shop.h"

namespace tdm::testing {
namespace {

class CustomerRows : public CustomerShop {
protected:
    void SetUp() override {
        CustomerShop::SetUp();
        set_module("vehicles", true);
    }
};

TEST_F(CustomerRows, a_vehicle_without_its_customer_is_a_database_fault) {
    const std::int64_t car = add_vehicle(add_customer("Ali Raza"), "LEA-1234");
    insert("UPDATE vehicles SET customer_id = NULL WHERE id = ?1", car);

    EXPECT_EQ(error_code("delete_vehicle", {{"id", car}, {"reason", "sold long ago"}}), "internal");
    EXPECT_EQ(number("SELECT deleted_at IS NULL FROM vehicles WHERE id = ?1", car), 1);
}

TEST_F(CustomerRows, lists_and_details_read_whole_rows) {
    const std::int64_t owner = add_customer("Ali Raza", {{"area", "Gulberg"}, {"creditLimitPaisa", nullptr}});
    add_vehicle(owner, "LEA-1234");
    add_vehicle(owner, "LEB-77");

    Json filter{{"q", "Ali"}, {"outstanding", false}, {"includeInactive", false}};
    auto page = ok("search_customers", {{"filter", filter}});
    ASSERT_EQ(page["total"], 1);
    EXPECT_EQ(page["rows"][0]["area"], "Gulberg");
    EXPECT_EQ(page["rows"][0]["vehicles"], Json::array({"LEA-1234", "LEB-77"}));
    EXPECT_TRUE(page["rows"][0]["salesPerson"].is_null());

    auto detail = ok("get_customer", {{"id", owner}});
    EXPECT_TRUE(detail["data"]["creditLimitPaisa"].is_null());
    EXPECT_EQ(detail["vehicles"].size(), 2u);
}

}  // namespace
}  // namespace tdm::testing
