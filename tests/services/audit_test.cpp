// The audit hash chain: its first link, the check that finds a tampered or removed row, and the
// table's refusal of edits.
#include <gtest/gtest.h>

#include "services/audit.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using namespace audit;

// Builds a real audit log through write_audit, then reads it back through verify_audit_chain, with
// or without damage done in between. Each helper takes the connection for its own call and gives
// it back on return; the last test holds the connection itself and so works on it directly. Rows
// differ mainly by entity id, since action, entity, time and the value before are fixed in
// write().
class AuditChain : public ShopFixture {
protected:
    std::int64_t user = 0;

    void SetUp() override {
        ShopFixture::SetUp();
        user = sign_in_as(Role::admin);
    }
    void write(std::int64_t entity_id, std::optional<Json> after = std::nullopt,
               std::optional<std::string> reason = std::nullopt) {
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        ASSERT_TRUE(tx);
        // The row is written inside the open transaction and lasts only once the commit below
        // succeeds. A failed ASSERT leaves this helper alone, and the calling test runs on.
        auto written = write_audit(*conn, kStartInstant, user,
                                   AuditEntry{"update", "customer", entity_id, Json{{"name", "old"}}, after, reason});
        ASSERT_TRUE(written) << written.error().display();
        ASSERT_TRUE(tx->commit());
    }
    ChainReport verify() {
        auto conn = state->lock_db();
        auto report = verify_audit_chain(*conn);
        EXPECT_TRUE(report) << report.error().display();
        // A check that could not run is recorded as a failure above; the default report spares
        // callers from reading a missing value.
        return report ? *report : ChainReport{};
    }
    std::string text(const std::string& sql) {
        auto conn = state->lock_db();
        return conn->query_text(sql)->value_or("(null)");
    }
    // Tampering from outside the program: the append-only triggers go first.
    void tamper(const std::string& sql) {
        // The triggers stay dropped for the rest of the test, and DROP without IF EXISTS fails the
        // second time, so call this once per test.
        exec("DROP TRIGGER audit_log_no_update; DROP TRIGGER audit_log_no_delete; " + sql);
    }
};

TEST_F(AuditChain, an_empty_log_checks_good) {
    auto report = verify();
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.checked, 0);
    EXPECT_FALSE(report.firstBadId);
    EXPECT_EQ(wire::write(report).dump(), R"({"ok":true,"checked":0,"firstBadId":null})");
}

TEST_F(AuditChain, rows_chain_from_the_genesis_hash) {
    for (int i = 1; i <= 5; ++i) write(i);
    EXPECT_EQ(text("SELECT prev_hash FROM audit_log ORDER BY id LIMIT 1"), std::string(64, '0'));
    // Pairs neighbours by consecutive id: five rows give four pairs, and none may disagree.
    EXPECT_EQ(count("SELECT count(*) FROM audit_log a JOIN audit_log b ON b.id = a.id + 1 WHERE b.prev_hash <> a.hash"),
              0);
    auto report = verify();
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.checked, 5);
}

TEST_F(AuditChain, entity_ids_and_values_are_stored_as_hashed) {
    // Keys go in as b, a and are stored as a, b; the stored text is what the check must be able to
    // hash again.
    write(42, Json{{"b", 1}, {"a", Json::array({true, nullptr})}}, "");
    write(-3);
    EXPECT_EQ(text("SELECT entity_id FROM audit_log WHERE id = 1"), "42");
    EXPECT_EQ(text("SELECT after_json FROM audit_log WHERE id = 1"), R"({"a":[true,null],"b":1})");
    EXPECT_EQ(text("SELECT entity_id FROM audit_log WHERE id = 2"), "-3");
    // An empty reason and no reason hash alike.
    EXPECT_EQ(audit_row_hash("p", "t", 1, "a", "e", "1", std::nullopt, std::nullopt, std::nullopt).value(),
              audit_row_hash("p", "t", 1, "a", "e", "1", "", "", "").value());
    EXPECT_TRUE(verify().ok);
}

TEST_F(AuditChain, a_changed_row_is_found) {
    for (int i = 1; i <= 5; ++i) write(i);
    tamper("UPDATE audit_log SET before_json = '{\"name\":\"forged\"}' WHERE id = 3");
    auto report = verify();
    EXPECT_FALSE(report.ok);
    // Counts the rows that passed before the first bad one: 1 and 2.
    EXPECT_EQ(report.checked, 2);
    EXPECT_EQ(report.firstBadId, 3);
}

TEST_F(AuditChain, a_removed_row_is_found_at_the_next) {
    for (int i = 1; i <= 5; ++i) write(i);
    tamper("DELETE FROM audit_log WHERE id = 3");
    auto report = verify();
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.checked, 2);
    // Row 4 still carries the hash of the deleted row 3, while the last row read is 2, so the
    // break shows at 4.
    EXPECT_EQ(report.firstBadId, 4);
}

TEST_F(AuditChain, an_upper_case_hash_is_a_different_hash) {
    write(1);
    // With a single row, only the comparison of its own hash can catch this; one that ignored case
    // would let it pass.
    tamper("UPDATE audit_log SET hash = upper(hash) WHERE id = 1");
    EXPECT_EQ(verify().firstBadId, 1);
}

TEST_F(AuditChain, the_table_refuses_updates_and_deletions) {
    // SQLite triggers fire per affected row, so without a row both statements below would succeed.
    write(1);
    auto conn = state->lock_db();
    db::UncheckedWrites fixture_rows(*conn);
    for (const char* sql : {"UPDATE audit_log SET reason = 'x'", "DELETE FROM audit_log"}) {
        auto refused = conn->exec(sql);
        ASSERT_FALSE(refused) << sql;
        // Matching the message proves the trigger refused, not some other error in the statement.
        EXPECT_NE(refused.error().detail().find("audit_log is append-only"), std::string::npos);
    }
    EXPECT_EQ(*conn->query_int("SELECT count(*) FROM audit_log"), 1);
}

}  // namespace
}  // namespace tdm::testing
