// The three warehouse checks: existing, active, and active with the warehouses module on.
#include <gtest/gtest.h>

#include "services/stock/warehouse_checks.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using WarehouseChecks = ShopFixture;

// One table drives all three functions through a shared function pointer type, so the same id can
// be put to each of them: the closed warehouse passes existing_warehouse and is refused by the two
// active checks.
TEST_F(WarehouseChecks, each_warehouse_check_has_its_own_meaning) {
    const auto main = number("SELECT id FROM warehouses WHERE is_default = 1");
    const auto active = insert("INSERT INTO warehouses (uuid, name, is_active, created_at, updated_at) "
                               "VALUES ('W2', 'Active', 1, 'x', 'x')");
    const auto inactive = insert("INSERT INTO warehouses (uuid, name, is_active, created_at, updated_at) "
                                 "VALUES ('W3', 'Closed', 0, 'x', 'x')");
    exec("UPDATE warehouses SET is_active = 0 WHERE is_default = 1");  // the main one is never refused
    using Check = Result<std::int64_t> (*)(db::Db&, std::optional<std::int64_t>);
    struct Case {
        Check check;
        bool module_on;
        std::optional<std::int64_t> given;
        std::string answer;  // the id, or the error's message key
    };
    const std::string on_main = std::to_string(main);
    // With no id given, each check answers with the main warehouse, even though it was switched
    // off above and even while the module is off. Naming another active warehouse is what needs
    // the module.
    const Case cases[] = {
        {stock::existing_warehouse, false, std::nullopt, on_main},
        {stock::existing_warehouse, false, inactive, std::to_string(inactive)},
        {stock::existing_warehouse, false, 999, "errors.warehouse"},
        {stock::active_warehouse, false, std::nullopt, on_main},
        {stock::active_warehouse, false, active, std::to_string(active)},
        {stock::active_warehouse, false, inactive, "errors.warehouse"},
        {stock::active_warehouse, false, 999, "errors.warehouse"},
        {stock::active_warehouse_module_on, false, std::nullopt, on_main},
        {stock::active_warehouse_module_on, false, active, "errors.moduleOff"},
        {stock::active_warehouse_module_on, true, active, std::to_string(active)},
        {stock::active_warehouse_module_on, true, inactive, "errors.warehouse"},
    };
    for (const auto& c : cases) {
        // The module is set before the connection is taken, and conn ends with each pass, so
        // set_module runs while the test holds no connection.
        set_module("warehouses", c.module_on);
        auto conn = state->lock_db();
        auto answer = c.check(*conn, c.given);
        // Ids are digits and message keys start with "errors.", so one string column can hold
        // either result.
        EXPECT_EQ(answer ? std::to_string(*answer) : to_api_error(answer.error()).messageKey, c.answer)
            << c.given.value_or(0);
    }
}

// A missing main row is no mistake of the caller, so the code is "internal" rather than the
// "errors.warehouse" key a wrong id gets.
TEST_F(WarehouseChecks, a_shop_without_a_main_warehouse_is_a_database_fault) {
    exec("UPDATE warehouses SET is_default = 0");
    auto conn = state->lock_db();
    auto answer = stock::existing_warehouse(*conn, std::nullopt);
    ASSERT_FALSE(answer);
    EXPECT_EQ(to_api_error(answer.error()).code, "internal");
}

}  // namespace
}  // namespace tdm::testing
