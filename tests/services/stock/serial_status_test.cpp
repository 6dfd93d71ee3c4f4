// A serial unit's status moves only where its present status allows: a refused move writes
// nothing, an allowed one writes the status with what goes with it.
#include <gtest/gtest.h>

#include "services/stock/serial_status.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using stock::SerialMove;

// Sets up the default warehouse and one variant of a serialized product; each test adds its own
// units through serial_with and moves them through change.
class SerialStatus : public ShopFixture {
protected:
    std::int64_t main = 0;
    std::int64_t variant = 0;

    void SetUp() override {
        ShopFixture::SetUp();
        main = count("SELECT id FROM warehouses WHERE is_default = 1");
        const auto product = insert("INSERT INTO products (uuid, kind, name, is_serialized, created_at, updated_at) "
                                    "VALUES ('p', 'stock', 'Phone', 1, 'x', 'x')");
        variant =
            insert("INSERT INTO product_variants (uuid, product_id, created_at, updated_at) VALUES ('v', ?1, 'x', 'x')",
                   product);
    }

    // Adds a unit that already has the given status, without going through any move. The static
    // counter gives each unit its own key, used for uuid, serial and serial_key alike. The 'x' in
    // updated_at marks a row nobody has rewritten.
    std::int64_t serial_with(const std::string& status) {
        static int n = 0;
        const std::string key = "SN" + std::to_string(++n);
        return insert("INSERT INTO serials (uuid, variant_id, serial, serial_key, warehouse_id, status, created_at, "
                      "updated_at) "
                      "VALUES (?1, ?2, ?1, ?1, ?3, ?4, 'x', 'x')",
                      key, variant, main, status);
    }

    // Tells a refused move from a failed one: an error fails the test, while a refusal is a value
    // holding false. The transaction is committed after a refusal too, so a row written by mistake
    // would be seen by the queries that follow.
    bool change(std::int64_t serial, SerialMove move) {
        auto conn = state->lock_db();
        stock::SerialChange c;
        c.serialId = serial;
        c.move = move;
        c.warehouseId = main;
        // Any text other than 'x' would do; it shows whether the row was written.
        c.at = "later";
        auto tx = db::WriteTx::begin(*conn);
        auto moved = stock::change_serial_status(*conn, c);
        EXPECT_TRUE(moved) << moved.error().display();
        if (moved) {
            EXPECT_TRUE(tx->commit());
        }
        return moved && *moved;
    }
};

TEST_F(SerialStatus, each_move_goes_only_from_the_statuses_that_allow_it) {
    struct Case {
        SerialMove move;
        const char* from;
        const char* to;  // nullptr: refused
    };
    const Case cases[] = {
        {SerialMove::sell, "in_stock", "sold"},
        {SerialMove::sell, "sold", nullptr},
        {SerialMove::sell, "returned", nullptr},
        {SerialMove::unsell, "sold", "in_stock"},
        {SerialMove::unsell, "in_stock", nullptr},
        {SerialMove::unsell, "returned", nullptr},
        {SerialMove::take_back, "sold", "in_stock"},
        {SerialMove::take_back, "written_off", "in_stock"},
        {SerialMove::receive, "returned", "in_stock"},
        {SerialMove::receive, "transferred", "in_stock"},
        {SerialMove::receive, "in_stock", nullptr},
        {SerialMove::write_off, "in_stock", "written_off"},
        {SerialMove::write_off, "sold", nullptr},
        {SerialMove::send_to_branch, "in_stock", "transferred"},
        {SerialMove::send_to_branch, "returned", nullptr},
        {SerialMove::return_to_supplier, "in_stock", "returned"},
        {SerialMove::return_to_supplier, "sold", nullptr},
    };
    // Each case gets a fresh unit. Selling one in stock must answer true and leave "sold" and
    // "later"; selling one already sold must answer false and leave "sold" and "x". In the second
    // case the status alone could not show a stray write, so updated_at is checked as well.
    for (const auto& c : cases) {
        const auto serial = serial_with(c.from);
        EXPECT_EQ(change(serial, c.move), c.to != nullptr) << c.from << " move " << static_cast<int>(c.move);
        EXPECT_EQ(text("SELECT status FROM serials WHERE id = ?1", serial), c.to ? c.to : c.from) << c.from;
        EXPECT_EQ(text("SELECT updated_at FROM serials WHERE id = ?1", serial), c.to ? "later" : "x") << c.from;
    }
}

// No unit has this id. The answer is a plain refusal, as an error would fail inside change.
TEST_F(SerialStatus, an_unknown_unit_is_refused) { EXPECT_FALSE(change(987654, SerialMove::unsell)); }

}  // namespace
}  // namespace tdm::testing
