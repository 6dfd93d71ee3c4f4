// The stock engine: levels that always equal their log, refusals that write nothing, batches
// picked earliest expiry first, serial units, the average cost and the reversal of a document.
#include <gtest/gtest.h>

#include "db/repo/settings.h"
#include "services/stock/stock.h"
#include "services/stock/stock_plan.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using namespace stock;

// The defaults describe a plain product sold in whole units. Tests fill the fields by position, as
// in {"stock", true, true} for fractional and serialized, so swapping two of the flags would
// compile and quietly change what those tests cover.
struct ProductSpec {
    const char* kind = "stock";
    bool fractional = false;
    bool serialized = false;
    bool deleted = false;
};

// The helpers take the database connection for themselves and give it back on return. Tests that
// need one transaction over several calls take the connection after their set-up is done.
class Stock : public ShopFixture {
protected:
    std::int64_t user = 0;
    std::int64_t main = 0;

    void SetUp() override {
        ShopFixture::SetUp();
        // The id is kept because each movement names its user, and a test looks for it in the log.
        user = sign_in_as(Role::manager);
        main = count("SELECT id FROM warehouses WHERE is_default = 1");
    }

    // A product with one variant; answers the variant id.
    std::int64_t add_variant(ProductSpec spec = {}, std::int64_t cost = 0) {
        // One counter serves the unit, the product and the variant, so a first call with a unit
        // gives unit1, product2 and variant3. The names stay unique however often the helper is
        // called.
        static int n = 0;
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        // Stays empty for a product without a unit and is then bound as NULL; such a product
        // counts in whole units.
        std::optional<std::int64_t> unit;
        if (spec.fractional) {
            EXPECT_TRUE(conn->run("INSERT INTO units (uuid, code, name, is_fractional, created_at, updated_at) "
                                  "VALUES (?1, ?1, 'Litre', 1, 'x', 'x')",
                                  "unit" + std::to_string(++n)));
            // Has to be read before the next insert, which replaces the last id.
            unit = conn->last_insert_id();
        }
        EXPECT_TRUE(conn->run("INSERT INTO products (uuid, kind, name, unit_id, is_serialized, deleted_at, created_at, "
                              "updated_at) VALUES (?1, ?2, ?1, ?3, ?4, ?5, 'x', 'x')",
                              "product" + std::to_string(++n), spec.kind, unit, spec.serialized,
                              spec.deleted ? std::optional<std::string>("x") : std::nullopt));
        auto product = conn->last_insert_id();
        EXPECT_TRUE(conn->run("INSERT INTO product_variants (uuid, product_id, cost_paisa, created_at, updated_at) "
                              "VALUES (?1, ?2, ?3, 'x', 'x')",
                              "variant" + std::to_string(++n), product, cost));
        return conn->last_insert_id();
    }

    // Without an expiry the batch is stored with a NULL date; such a batch is picked after the
    // dated ones and no cutoff leaves it out.
    std::int64_t add_batch(std::int64_t variant, std::optional<std::string> expiry) {
        static int n = 0;
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        EXPECT_TRUE(conn->run("INSERT INTO batches (uuid, variant_id, batch_no, expiry_date, created_at, updated_at) "
                              "VALUES (?1, ?2, ?1, ?3, 'x', 'x')",
                              "batch" + std::to_string(++n), variant, expiry));
        return conn->last_insert_id();
    }

    // The serial is the text as typed and the key the form used for matching, for instance "A-1"
    // and "A1". The status is left to the default of the table, which the planning tests rely on
    // being in stock.
    std::int64_t add_serial(std::int64_t variant, const std::string& serial, const std::string& key) {
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        EXPECT_TRUE(conn->run("INSERT INTO serials (uuid, variant_id, serial, serial_key, warehouse_id, created_at, "
                              "updated_at) VALUES (?1, ?2, ?1, ?3, ?4, 'x', 'x')",
                              serial, variant, key, main));
        return conn->last_insert_id();
    }

    // Builds a movement in the main warehouse from invoice 7 at a cost of 1000, and tests
    // overwrite the fields they care about. The kind follows the sign of the quantity; zero
    // becomes a sale.
    StockMovement movement(std::int64_t variant, std::int64_t qty, std::optional<std::int64_t> batch = std::nullopt) {
        StockMovement m;
        m.variant_id = variant;
        m.warehouse_id = main;
        m.batch_id = batch;
        m.kind = qty > 0 ? MovementKind::purchase : MovementKind::sale;
        m.qty_milli = qty;
        m.unit_cost_paisa = 1000;
        m.source_type = SourceType::invoice;
        m.source_id = 7;
        m.user_id = user;
        m.at = kStartInstant;
        m.business_date = "2026-10-09";
        return m;
    }

    // Applies one movement in a transaction of its own. TRY returns early on an error, so the
    // commit is reached only when the movement was accepted, and a refusal comes back to the
    // caller as it is.
    Result<std::int64_t> move(const StockMovement& m, bool allow_negative = false) {
        auto conn = state->lock_db();
        auto tx = TRY(db::WriteTx::begin(*conn));
        const auto level = TRY(apply_stock_movement(*conn, m, allow_negative));
        TRY(tx.commit());
        return level;
    }
    // Allows levels below zero, so that tests can build any starting level, such as -4000. A
    // failed assertion leaves only this helper, not the test that called it.
    void book(std::int64_t variant, std::int64_t qty, std::optional<std::int64_t> batch = std::nullopt) {
        auto booked = move(movement(variant, qty, batch), true);
        ASSERT_TRUE(booked) << booked.error().display();
    }

    // Compares batches through COALESCE because in SQL a NULL never equals a NULL, and stock
    // outside batches has a NULL batch. A missing row gives -999999, so it cannot be taken for a
    // level of 0. The warehouse is not part of the query, so it suits variants kept in one
    // warehouse.
    std::int64_t level(std::int64_t variant, std::optional<std::int64_t> batch = std::nullopt) {
        auto conn = state->lock_db();
        return conn
            ->query_int("SELECT qty_milli FROM stock_levels WHERE variant_id = ?1 AND COALESCE(batch_id, 0) = "
                        "COALESCE(?2, 0)",
                        variant, batch)
            ->value_or(-999999);
    }

    // The transaction is never committed: planning only answers the portions, and the next call
    // starts from the same stock.
    Result<std::vector<StockPortion>> plan(const StockOutLine& line) {
        auto conn = state->lock_db();
        auto tx = TRY(db::WriteTx::begin(*conn));
        return plan_stock_out(*conn, line, main);
    }
    std::string error_key_of(const AppError& e) { return to_api_error(e).messageKey; }
};

// Equal when both have the same batch, serial and quantity, in order.
std::vector<std::tuple<std::optional<std::int64_t>, std::optional<std::int64_t>, std::int64_t>> shape(
    const std::vector<StockPortion>& portions) {
    std::vector<std::tuple<std::optional<std::int64_t>, std::optional<std::int64_t>, std::int64_t>> out;
    for (const auto& p : portions) out.emplace_back(p.batch_id, p.serial_id, p.qty_milli);
    return out;
}

TEST_F(Stock, only_an_outgoing_movement_past_zero_is_refused) {
    // Legend: level before (none = no level row), movement, allow negative, level after
    // (none = refused with errors.outOfStock).
    struct Case {
        std::optional<std::int64_t> before;
        std::int64_t qty;
        bool allow_negative;
        std::optional<std::int64_t> after;
    } cases[] = {
        {5000, -5000, false, 0},
        {2000, -3000, false, std::nullopt},
        {-4000, 1000, false, -3000},
        {-4000, -1000, false, std::nullopt},
        {std::nullopt, -1000, true, -1000},
        {std::nullopt, -1000, false, std::nullopt},
        {std::nullopt, 0, false, 0},
        {2000, -3000, true, -1000},
    };
    // Each case has a new variant, so its level starts without a row.
    for (const auto& c : cases) {
        auto variant = add_variant();
        if (c.before) book(variant, *c.before);
        // Counted after the starting level is booked, so only the movement under test can add to
        // it.
        auto rows = count("SELECT count(*) FROM inventory_log");
        // Only an outgoing movement is held to zero. From -4000 an incoming 1000 is accepted and
        // gives -3000, though the level is still negative, while an outgoing 1000 is refused. A
        // movement of 0 on a variant without a level is booked and creates a level of 0.
        auto result = move(movement(variant, c.qty), c.allow_negative);
        if (c.after) {
            ASSERT_TRUE(result) << result.error().display();
            EXPECT_EQ(*result, *c.after);
            EXPECT_EQ(level(variant), *c.after);
            EXPECT_EQ(count("SELECT count(*) FROM inventory_log"), rows + 1);
        } else {
            ASSERT_FALSE(result) << c.qty;
            EXPECT_EQ(error_key_of(result.error()), "errors.outOfStock");
            // Where there was no level before, this also shows that the refusal left no empty row
            // behind.
            EXPECT_EQ(level(variant), c.before.value_or(-999999)) << "the level must not move";
            EXPECT_EQ(count("SELECT count(*) FROM inventory_log"), rows) << "no log row may be written";
        }
    }
}

TEST_F(Stock, levels_equal_the_running_balance_of_their_log) {
    auto variant = add_variant();
    auto batch = add_batch(variant, "2027-01-01");
    // Two keys are booked in turn: 5000 - 2000 = 3000 outside batches and 3000 - 500 = 2500 in the
    // batch. Mixing them shows that each running balance follows its own key.
    book(variant, 5000);
    book(variant, 3000, batch);
    book(variant, -2000);
    book(variant, -500, batch);
    EXPECT_EQ(level(variant), 3000);
    EXPECT_EQ(level(variant, batch), 2500);
    // Each log row's balance is the sum of the log at its key up to it.
    EXPECT_EQ(count("SELECT count(*) FROM inventory_log l WHERE balance_after_milli <> "
                    "(SELECT SUM(qty_milli) FROM inventory_log e WHERE e.variant_id = l.variant_id AND "
                    "e.warehouse_id = l.warehouse_id AND COALESCE(e.batch_id, 0) = COALESCE(l.batch_id, 0) "
                    "AND e.id <= l.id)"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM stock_levels s WHERE qty_milli <> "
                    "(SELECT SUM(qty_milli) FROM inventory_log e WHERE e.variant_id = s.variant_id AND "
                    "e.warehouse_id = s.warehouse_id AND COALESCE(e.batch_id, 0) = COALESCE(s.batch_id, 0))"),
              0);
    // The four bookings must have carried their user, kind and source into the log, each with an
    // id of 26 characters.
    EXPECT_EQ(count("SELECT count(*) FROM inventory_log WHERE user_id = " + std::to_string(user) +
                    " AND kind IN ('sale', 'purchase') AND source_type = 'invoice' AND source_id = 7 "
                    "AND length(uuid) = 26"),
              4);
}

TEST_F(Stock, stock_facts_refuse_what_cannot_move_stock) {
    // Takes the connection only for the one call, since add_variant needs it again for the next
    // product.
    auto conn_check = [&](std::int64_t variant) {
        auto conn = state->lock_db();
        return load_stock_facts(*conn, variant);
    };
    // A service, a package and a deleted stock product answer with the same key as a variant that
    // does not exist, so callers have one case to handle.
    for (auto spec : {ProductSpec{"service"}, ProductSpec{"package"}, ProductSpec{"stock", false, false, true}}) {
        auto facts = conn_check(add_variant(spec));
        ASSERT_FALSE(facts);
        EXPECT_EQ(error_key_of(facts.error()), "errors.productGone");
    }
    auto missing = conn_check(424242);
    ASSERT_FALSE(missing);
    EXPECT_EQ(error_key_of(missing.error()), "errors.productGone");

    auto whole = conn_check(add_variant());
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->is_fractional);
    // A product without a unit is no error; it just has no unit id and is not fractional.
    EXPECT_FALSE(whole->unit_id);
    auto litres = conn_check(add_variant({"stock", true, true}));
    ASSERT_TRUE(litres);
    EXPECT_TRUE(litres->is_fractional);
    EXPECT_TRUE(litres->is_serialized);
}

// The dated stock is b with 1000 and d with 4000 on the same day, then a with 2000 two months
// later; c has 5000 and no date. Together the batches hold 12000, and another 9000 lies outside
// them.
class BatchPicking : public Stock {
protected:
    std::int64_t variant = 0, a = 0, b = 0, c = 0, d = 0;

    void SetUp() override {
        Stock::SetUp();
        variant = add_variant();
        a = add_batch(variant, "2027-03-01");
        b = add_batch(variant, "2027-01-15");
        c = add_batch(variant, std::nullopt);
        d = add_batch(variant, "2027-01-15");
        book(variant, 2000, a);
        book(variant, 1000, b);
        book(variant, 5000, c);
        book(variant, 4000, d);
        // An empty batch and stock outside batches are never picked as batches.
        book(variant, 0, add_batch(variant, "2026-01-01"));
        book(variant, 9000);
    }
    // Reads the stock without booking anything, so each call in a test sees the same levels.
    std::vector<StockPortion> pick(std::int64_t qty, std::optional<std::string> cutoff) {
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        auto portions = pick_batches_by_expiry(*conn, variant, main, qty, cutoff);
        EXPECT_TRUE(portions) << portions.error().display();
        return portions ? *portions : std::vector<StockPortion>{};
    }
};

TEST_F(BatchPicking, earliest_expiry_first_with_a_cutoff) {
    const std::nullopt_t none = std::nullopt;
    using Shape = decltype(shape({}));
    // b and d expire on the same day, and b comes first as the one created earlier. 1000 + 4000
    // leaves 1000 of the 6000, which a supplies.
    EXPECT_EQ(shape(pick(6000, none)), (Shape{{b, none, 1000}, {d, none, 4000}, {a, none, 1000}}));
    // The cutoff drops b and d as expired. a gives its 2000, and the undated c, which comes last
    // and cannot expire, gives the other 4000.
    EXPECT_EQ(shape(pick(6000, "2027-02-01")), (Shape{{a, none, 2000}, {c, none, 4000}}));
    // A batch expiring on the cutoff day is not expired yet.
    EXPECT_EQ(shape(pick(6000, "2027-01-15")), (Shape{{b, none, 1000}, {d, none, 4000}, {a, none, 1000}}));
    // What the batches do not cover is a last portion outside batches.
    EXPECT_EQ(shape(pick(15000, none)),
              (Shape{{b, none, 1000}, {d, none, 4000}, {a, none, 2000}, {c, none, 5000}, {none, none, 3000}}));
    EXPECT_TRUE(pick(0, none).empty());
}

TEST_F(BatchPicking, plan_takes_a_chosen_batch_whole_and_checks_the_quantity) {
    // Batch a holds only 2000, yet the plan gives it the full 3000: a chosen batch is neither
    // split nor checked against its level here. Whether the level may go below zero is decided
    // when the movement is applied.
    auto chosen = plan({variant, 3000, a, {}});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(shape(*chosen), (decltype(shape({})){{a, std::nullopt, 3000}}));

    // The variant is not serialized, so the typed serial has no effect and the line is planned by
    // expiry, beginning with b.
    auto expiry_first = plan({variant, 1500 * 2, std::nullopt, {"ignored"}});
    ASSERT_TRUE(expiry_first);
    EXPECT_EQ(expiry_first->front().batch_id, b);

    // 1500 is one and a half units, which a product counted in whole units cannot move; quantities
    // must also be above zero.
    for (std::int64_t qty : {0, -1000, 1500}) {
        auto refused = plan({variant, qty, std::nullopt, {}});
        ASSERT_FALSE(refused) << qty;
        EXPECT_EQ(error_key_of(refused.error()), "errors.quantity") << qty;
    }
    // The same 1500 is accepted for a fractional unit. This variant has no batches, so everything
    // is one portion outside them.
    auto litres = add_variant({"stock", true});
    auto fraction = plan({litres, 1500, std::nullopt, {}});
    ASSERT_TRUE(fraction);
    EXPECT_EQ(shape(*fraction), (decltype(shape({})){{std::nullopt, std::nullopt, 1500}}));
}

TEST_F(Stock, serial_units_are_planned_one_by_one) {
    // Serials are only looked at while the module is on; the end of this test turns it off to show
    // the difference.
    set_module("serials", true);
    auto phone = add_variant({"stock", false, true});
    auto a1 = add_serial(phone, "A-1", "A1");
    auto b2 = add_serial(phone, "b2", "B2");
    add_serial(add_variant({"stock", false, true}), "C3", "C3");  // another variant's unit

    // Blanks around a serial, letter case and dashes do not matter for matching: " a1 " finds
    // "A-1" and "B-2" finds "b2". The blank entry is dropped before counting, which leaves two
    // serials for a quantity of 2000. Each unit becomes a portion of 1000 with its own serial id.
    auto planned = plan({phone, 2000, std::nullopt, {" a1 ", "   ", "B-2"}});
    ASSERT_TRUE(planned) << planned.error().display();
    EXPECT_EQ(shape(*planned), (decltype(shape({})){{std::nullopt, a1, 1000}, {std::nullopt, b2, 1000}}));

    // Legend: serials typed, quantity, expected error key.
    struct Case {
        // The second case has the right number of serials for 2000, but both spellings come down
        // to the key A1, so the same unit would leave twice. A unit of another variant and an
        // unknown serial get the same answer.
        std::vector<std::string> serials;
        std::int64_t qty;
        const char* key;
    } cases[] = {
        {{"A1"}, 2000, "errors.serialsCount"},
        {{"a-1", "A1"}, 2000, "errors.serialInvalid"},
        {{"C3"}, 1000, "errors.serialNotInStock"},
        {{"Z9"}, 1000, "errors.serialNotInStock"},
    };
    for (const auto& c : cases) {
        auto refused = plan({phone, c.qty, std::nullopt, c.serials});
        ASSERT_FALSE(refused) << c.key;
        EXPECT_EQ(error_key_of(refused.error()), c.key);
    }
    // The unit still exists and belongs to the variant, so only its status can be the reason for
    // the refusal.
    exec("UPDATE serials SET status = 'sold' WHERE id = " + std::to_string(a1));
    auto sold = plan({phone, 1000, std::nullopt, {"A1"}});
    ASSERT_FALSE(sold);
    EXPECT_EQ(error_key_of(sold.error()), "errors.serialNotInStock");

    // With the module off the typed serials are ignored and the line is planned like any other.
    set_module("serials", false);
    auto plain = plan({phone, 1000, std::nullopt, {"nonsense"}});
    ASSERT_TRUE(plain);
    EXPECT_EQ(shape(*plain), (decltype(shape({})){{std::nullopt, std::nullopt, 1000}}));
}

TEST_F(Stock, incoming_batches_are_found_by_number_and_expiry) {
    auto variant = add_variant();
    // Connection and transaction are held to the end of the test, so each call sees the batches
    // made by those before it, though nothing is committed.
    auto conn = state->lock_db();
    auto tx = db::WriteTx::begin(*conn);
    auto batch = [&](const std::string& no, std::optional<std::string> mfg, std::optional<std::string> expiry) {
        auto id = find_or_create_batch(*conn, variant, no, mfg, expiry, 1250, kStartInstant);
        EXPECT_TRUE(id) << id.error().display();
        // An empty value means that no batch is needed, so a failed call answers -1 to keep the
        // two apart.
        return id ? *id : std::optional<std::int64_t>(-1);
    };
    // A number alone is enough for a batch, and the blanks around it are cut off before it is
    // stored.
    auto b7 = batch("  B7 ", std::nullopt, std::nullopt);
    ASSERT_TRUE(b7);
    // The same batch is found again: an empty expiry counts as none, and the manufacturing date
    // plays no part in the match.
    EXPECT_EQ(batch("B7", "2026-01-01", ""), b7);
    EXPECT_EQ(*conn->query_text("SELECT batch_no FROM batches WHERE id = ?1", *b7), "B7");
    EXPECT_EQ(*conn->query_int("SELECT cost_paisa FROM batches WHERE id = ?1", *b7), 1250);

    // The same number with another expiry is a different batch, so goods with different dates are
    // never counted together.
    auto dated = batch("B7", std::nullopt, "2027-05-31");
    ASSERT_TRUE(dated);
    EXPECT_NE(dated, b7);
    EXPECT_EQ(batch("b7", std::nullopt, "2027-05-31") == dated, false) << "letter case counts";
    // Without a number and an expiry there is no batch, and a manufacturing date does not change
    // that. An expiry alone, as in the next line, does make one.
    EXPECT_FALSE(batch("  ", "2026-01-01", std::nullopt));
    EXPECT_TRUE(batch("", std::nullopt, "2027-01-01"));
}

TEST(CleanSerials, trims_and_drops_blanks_keeping_case_and_duplicates) {
    // The three escaped bytes are the UTF-8 form of an em space, so blanks beyond ASCII are cut
    // off too. "a1" stays in the list twice: finding duplicates is left to the planning, which can
    // then refuse them.
    EXPECT_EQ(clean_serials({" a1 ", "", "\xE2\x80\x83", "B2", "a1"}), (std::vector<std::string>{"a1", "B2", "a1"}));
}

TEST_F(Stock, incoming_cost_is_the_weighted_average_over_stock_on_hand) {
    // Legend: old cost, stock on hand per warehouse (main, second), incoming qty and unit cost,
    // expected new cost.
    struct Case {
        // The first case is (1001 x 1000 + 1000 x 1000) / 2000 = 1000.5, rounded to 1001. Stock
        // below zero counts as none, and an old cost of 0 counts as unknown; averaging it in would
        // give 180 instead of 900. The fifth case needs both warehouses: (1000 x 4000 + 2000 x
        // 4000) / 8000 = 1500, where the main one alone would give about 1571. With nothing coming
        // in, the new unit cost is taken as it is.
        std::int64_t old_cost;
        std::int64_t main_stock, second_stock;
        std::int64_t qty, unit_cost;
        std::int64_t expected;
    } cases[] = {
        {1001, 1000, 0, 1000, 1000, 1001},                                   // 1000.5 rounds half up
        {1000, 2000, 0, 1000, 1001, 1000},                                   // 1000.33
        {1000, -2000, 0, 5000, 1200, 1200},                                  // sold at zero stock
        {0, 4000, 0, 1000, 900, 900},                                        // no old cost
        {1000, 3000, 1000, 4000, 2000, 1500}, {1000, 1000, 0, 0, 700, 700},  // nothing comes in
    };
    exec("INSERT INTO warehouses (uuid, name, created_at, updated_at) VALUES ('w2', 'Store', 'x', 'x')");
    auto second = count("SELECT id FROM warehouses WHERE uuid = 'w2'");
    for (const auto& c : cases) {
        auto variant = add_variant({}, c.old_cost);
        // Booking must leave the variant's cost alone: the movements cost 1000, and if they
        // changed the old cost of 1001 the first case would give 1000.
        if (c.main_stock) book(variant, c.main_stock);
        if (c.second_stock) {
            auto m = movement(variant, c.second_stock);
            m.warehouse_id = second;
            ASSERT_TRUE(move(m, true));
        }
        auto conn = state->lock_db();
        // Taken after the bookings, which open transactions of their own. It is not committed, but
        // the reads below use the same connection and see the new cost.
        auto tx = db::WriteTx::begin(*conn);
        // The incoming quantity is not yet in the levels at this point. If it had been booked
        // before, it would be counted twice, as stock on hand and as goods coming in.
        auto cost = update_variant_cost(*conn, variant, c.qty, c.unit_cost, "2026-10-09T09:00:00.000Z");
        ASSERT_TRUE(cost) << cost.error().display();
        EXPECT_EQ(*cost, c.expected) << c.old_cost << " " << c.qty << " " << c.unit_cost;
        EXPECT_EQ(*conn->query_int("SELECT cost_paisa FROM product_variants WHERE id = ?1", variant), c.expected);
        EXPECT_EQ(*conn->query_text("SELECT updated_at FROM product_variants WHERE id = ?1", variant),
                  "2026-10-09T09:00:00.000Z");
    }
    auto conn = state->lock_db();
    auto tx = db::WriteTx::begin(*conn);
    // A variant that does not exist is an error and not an update that silently changes no row.
    auto missing = update_variant_cost(*conn, 424242, 1000, 100, kStartInstant);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), ErrorKind::Database);
}

TEST_F(Stock, reversing_a_document_books_the_opposite_of_its_net_once) {
    auto variant = add_variant();
    auto b4 = add_batch(variant, "2027-01-01");
    auto b5 = add_batch(variant, "2027-02-01");
    book(variant, 5000, b4);
    book(variant, 5000, b5);
    // Sells under invoice 9, while book uses 7, so the reversal of 9 must leave the opening stock
    // alone. No negative level is allowed here, since both batches hold enough.
    auto sell = [&](std::int64_t qty, std::int64_t batch, std::int64_t cost) {
        auto m = movement(variant, -qty, batch);
        m.unit_cost_paisa = cost;
        m.source_id = 9;
        ASSERT_TRUE(move(m));
    };
    sell(2000, b4, 1100);
    sell(1000, b5, 1200);
    // A credit note books under its own source and is left alone.
    auto credit = movement(variant, 500, b4);
    // Has the same id 9 but another source type, so a reversal that matched on the id alone would
    // pick it up and book 1500 for b4 in place of 2000.
    credit.kind = MovementKind::return_in;
    credit.source_type = SourceType::credit_note;
    credit.source_id = 9;
    ASSERT_TRUE(move(credit, true));

    // Commits its own transaction, so the second call finds the rows of the first. Those are
    // booked under the same source as the sales, which brings the net of the document to zero.
    auto reverse = [&]() -> Result<void> {
        auto conn = state->lock_db();
        auto tx = TRY(db::WriteTx::begin(*conn));
        TRY(reverse_source_movements(*conn, SourceType::invoice, 9, MovementKind::sale_reversal, "", user,
                                     "2026-10-09T10:00:00.000Z", "2026-10-09"));
        return tx.commit();
    };
    auto rows = count("SELECT count(*) FROM inventory_log");
    ASSERT_TRUE(reverse());
    // One row for each batch, as each has a net quantity of its own.
    EXPECT_EQ(count("SELECT count(*) FROM inventory_log"), rows + 2);
    // Addressing rows by count plus one works because the log ids run without gaps in this test.
    // The expected cost is 1200, from the later sale out of b5, although b4 itself was sold at
    // 1100; a reversal does not go by the cost of each batch.
    EXPECT_EQ(count("SELECT count(*) FROM inventory_log WHERE id = " + std::to_string(rows + 1) +
                    " AND kind = 'sale_reversal' AND qty_milli = 2000 AND batch_id = " + std::to_string(b4) +
                    " AND unit_cost_paisa = 1200 AND source_type = 'invoice' AND source_id = 9"),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM inventory_log WHERE id = " + std::to_string(rows + 2) +
                    " AND kind = 'sale_reversal' AND qty_milli = 1000 AND batch_id = " + std::to_string(b5)),
              1);
    // 5000 - 2000 + 500 from the credit note + 2000 from the reversal makes 5500. For b5, 5000 -
    // 1000 + 1000 is back at 5000.
    EXPECT_EQ(level(variant, b4), 5500);
    EXPECT_EQ(level(variant, b5), 5000);

    ASSERT_TRUE(reverse());
    EXPECT_EQ(count("SELECT count(*) FROM inventory_log"), rows + 2) << "a second reversal books nothing";
}

TEST_F(Stock, a_purchase_reversal_may_take_levels_below_zero) {
    auto variant = add_variant();
    auto received = movement(variant, 3000);
    // Booked as purchase 4, so that the reversal finds these goods and not the sale below, which
    // belongs to an invoice.
    received.source_type = SourceType::purchase;
    received.source_id = 4;
    ASSERT_TRUE(move(received, true));
    book(variant, -2000);
    auto conn = state->lock_db();
    auto tx = db::WriteTx::begin(*conn);
    // 3000 received less 2000 sold leaves 1000, and taking back the whole 3000 gives -2000. The
    // reversal has no switch for negative levels; it books the full amount even though part of the
    // goods is gone.
    ASSERT_TRUE(reverse_source_movements(*conn, SourceType::purchase, 4, MovementKind::purchase_reversal, "wrong order",
                                         user, kStartInstant, "2026-10-09"));
    EXPECT_EQ(*conn->query_int("SELECT qty_milli FROM stock_levels WHERE variant_id = ?1", variant), -2000);
    // The newest row is the reversal, and the reason given by the caller is stored on it word for
    // word.
    EXPECT_EQ(*conn->query_text("SELECT reason FROM inventory_log ORDER BY id DESC LIMIT 1"), "wrong order");
}

TEST_F(Stock, the_log_refuses_updates_and_deletions) {
    auto variant = add_variant();
    // Gives both statements a row to act on.
    book(variant, 1000);
    auto conn = state->lock_db();
    // No transaction is opened here; the guard covers both statements, and the message checked
    // below shows that the refusal comes from the log's own rule.
    db::UncheckedWrites fixture_rows(*conn);
    for (const char* sql : {"UPDATE inventory_log SET qty_milli = 5", "DELETE FROM inventory_log"}) {
        auto refused = conn->exec(sql);
        ASSERT_FALSE(refused) << sql;
        EXPECT_NE(refused.error().detail().find("inventory_log is append-only"), std::string::npos);
    }
}

}  // namespace
}  // namespace tdm::testing
