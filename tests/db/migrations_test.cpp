// The schema a new shop database gets, and what the migration runner refuses.
#include <gtest/gtest.h>

#include "db/migrations.h"
#include "startup/open_shop.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

// Holds a freshly made shop database to exact counts of schema objects and seed rows, tries to
// change an append-only table, and starts the program twice on one folder to see that a stored key
// survives. The first two tests use the database the fixture provides; the last makes its own
// folder, because it has to end one run and begin another. A migration that adds a table, trigger
// or view has to raise the matching count here.
class Migrations : public ShopFixture {};

TEST_F(Migrations, new_database_has_the_whole_schema_and_seed_rows) {
    EXPECT_EQ(count("PRAGMA user_version"), 18);
    // The full-text tables' own shadow tables are SQLite's, not the schema's.
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                    "AND name NOT GLOB '*_fts_*'"),
              85);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND sql LIKE '%VIRTUAL TABLE%'"), 2);
    // A bare underscore in LIKE matches any character, so it is escaped to count only names that
    // begin with "idx_".
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx\\_%' ESCAPE '\\'"),
              112);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), 73);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'view'"), 5);

    // Some rows work in pairs: one inactive payment type in all, and one inactive with code
    // 'exchange', prove that no other type is inactive. COLLATE BINARY makes the unit match exact
    // in case, so 'l' would not count as 'L'.
    struct Seed {
        const char* sql;
        std::int64_t expected;
    } seeds[] = {
        {"SELECT count(*) FROM payment_types", 8},
        {"SELECT count(*) FROM payment_types WHERE is_active = 0 AND code = 'exchange'", 1},
        {"SELECT count(*) FROM payment_types WHERE is_active = 0", 1},
        {"SELECT count(*) FROM units", 38},
        {"SELECT count(*) FROM units WHERE code = 'L' COLLATE BINARY", 1},
        {"SELECT count(*) FROM unit_conversions", 24},
        {"SELECT count(*) FROM warehouses WHERE name = 'Main'", 1},
        {"SELECT count(*) FROM warehouses", 1},
        {"SELECT count(*) FROM expense_categories", 9},
        {"SELECT count(*) FROM reminder_rules", 5},
        {"SELECT count(*) FROM shop_settings WHERE id = 1", 1},
        {"SELECT count(*) FROM business_profile WHERE id = 1", 1},
        {"SELECT count(*) FROM stock_figures WHERE id = 1 AND low_stock = 0 AND below_zero = 0 AND value_paisa = 0 "
         "AND value_exact = 1",
         1},
    };
    for (const auto& s : seeds) EXPECT_EQ(count(s.sql), s.expected) << s.sql;
}

TEST_F(Migrations, append_only_tables_refuse_changes) {
    sign_in_as(Role::admin);
    // Row triggers run only for rows a statement touches; on an empty table the UPDATE and DELETE
    // below would succeed.
    exec("INSERT INTO audit_log (at, action, entity, prev_hash, hash) VALUES ('x', 'a', 'e', 'p', 'h')");
    auto conn = state->lock_db();
    db::UncheckedWrites fixture_rows(*conn);
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"UPDATE audit_log SET action = 'b'", "audit_log is append-only"},
        {"DELETE FROM audit_log", "audit_log is append-only"},
    };
    for (const auto& c : cases) {
        auto r = conn->exec(c.sql);
        ASSERT_FALSE(r) << c.sql;
        EXPECT_NE(r.error().detail().find(c.message), std::string::npos) << r.error().detail();
    }
}

TEST(MigrationRunner, second_start_keeps_identity_keys) {
    TempDir dir;
    Clock clock;
    std::string secret;
    {
        // The connection and then the state are destroyed at the end of this block, so the second
        // start opens the folder after the first has let go.
        auto state = init_app_state(dir.path(), kAppVersion, clock);
        ASSERT_TRUE(state);
        auto conn = (*state)->lock_db();
        secret = conn->query_text("SELECT value FROM app_meta WHERE key = 'receipt_secret'")->value_or("");
        // A missing key reads as "" and fails here, so the last comparison cannot pass unnoticed
        // on two empty strings.
        EXPECT_EQ(secret.size(), 26u);
        // A missing key or two equal values would give less than 3.
        EXPECT_EQ(*conn->query_int("SELECT count(DISTINCT value) FROM app_meta WHERE key IN "
                                   "('shop_id', 'device_id', 'receipt_secret')"),
                  3);
    }
    auto state = init_app_state(dir.path(), kAppVersion, clock);
    ASSERT_TRUE(state);
    auto conn = (*state)->lock_db();
    EXPECT_EQ(conn->query_text("SELECT value FROM app_meta WHERE key = 'receipt_secret'")->value_or(""), secret);
}

}  // namespace
}  // namespace tdm::testing
