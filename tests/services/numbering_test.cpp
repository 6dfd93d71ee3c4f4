// Document numbers: the counter never repeats a number, and patterns fill only their own fields.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "db/repo/settings.h"
#include "services/numbering.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using numbering::Document;
using numbering::format_document_number;
using numbering::next_sequence;

// Checks document numbers in two halves: how a pattern becomes text, and how the sequence behind
// it is drawn. The first half is a plain table of cases. The second runs on a shop database, where
// each kind of document keeps a text counter in the app's key and value table, and a new number
// must exceed both that counter and the largest seq already stored. A number is drawn inside a
// write transaction and becomes final only when that commits, which the last tests depend on.
TEST(FormatDocumentNumber, fills_fields_and_copies_everything_else) {
    // Legend: pattern, prefix, business date, sequence, expected number.
    struct Case {
        // Only exact upper-case names in braces are fields; {seq}, { SEQ }, {{SEQ}} and an
        // unclosed {SEQ are copied as they stand.
        const char* pattern;
        const char* prefix;
        const char* date;
        std::int64_t seq;
        // The width after SEQ is a minimum: 123456 at width 5 keeps all six digits, and a width of
        // 20 pads to 12. A width that is negative, empty, not a number, led by a space or too
        // large to read gives no padding, though +3 is taken as 3.
        const char* expected;
    } cases[] = {
        {"{PREFIX}-{YY}{MM}-{SEQ:5}", "INV", "2026-10-09", 1, "INV-2610-00001"},
        {"{PREFIX}-{YY}{MM}-{SEQ:5}", "INV", "2026-10-09", 123456, "INV-2610-123456"},
        {"{PREFIX}{SEQ}", "INV", "2026-10-09", 42, "INV42"},
        {"{SEQ:0}", "", "2026-10-09", 42, "42"},
        {"{SEQ:+3}", "", "2026-10-09", 42, "042"},
        {"{SEQ:-3}", "", "2026-10-09", 42, "42"},
        {"{SEQ:x}", "", "2026-10-09", 42, "42"},
        {"{SEQ:}", "", "2026-10-09", 42, "42"},
        {"{SEQ: 3}", "", "2026-10-09", 42, "42"},
        {"{SEQ:20}", "", "2026-10-09", 42, "000000000042"},
        {"{SEQ:99999999999999999999}", "", "2026-10-09", 42, "42"},
        {"No. {seq}/{YYYY}", "", "2026-10-09", 7, "No. {seq}/2026"},
        {"A{SEQ", "", "2026-10-09", 7, "A{SEQ"},
        {"{{SEQ}}", "", "2026-10-09", 7, "{{SEQ}}"},
        {"{}{ SEQ }{PREFIX}", "P", "2026-10-09", 7, "{}{ SEQ }P"},
        {"{DD}.{MM}.{YYYY}-{SEQ:3}", "", "2026-01-05", 9, "05.01.2026-009"},
        {"{YY}", "", "2005-03-01", 1, "05"},
        {"PO-{YY}{MM}-{SEQ:5}", "", "2026-10-09", 42, "PO-2610-00042"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_document_number(c.pattern, c.prefix, c.date, c.seq), c.expected) << c.pattern;
    }
}

class Numbering : public ShopFixture {
protected:
    // Draws a number and commits it, as a saved document would. A refusal is reported and returns
    // -1, which cannot be mistaken for a number since they start at 1.
    std::int64_t next(Document document) {
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        auto seq = next_sequence(*conn, document);
        EXPECT_TRUE(seq) << seq.error().display();
        if (seq) {
            EXPECT_TRUE(tx->commit());
        }
        return seq ? *seq : -1;
    }
    // A key that was never written reads as "(none)", which differs from a stored empty text.
    std::string counter(std::string_view key) {
        auto conn = state->lock_db();
        return repo::read_app_meta(*conn, key)->value_or("(none)");
    }
    // A failed ASSERT leaves this helper but not the test that called it, so the test goes on with
    // the old counter.
    void set_counter(std::string_view key, std::string_view value) {
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        ASSERT_TRUE(repo::write_app_meta(*conn, key, value));
    }
    // The seq also makes the uuid and the transfer number, so each call in a test needs a
    // different one.
    void add_transfer(std::int64_t seq) {
        exec("INSERT INTO stock_transfers (uuid, transfer_no, kind, business_date, created_at, updated_at, seq) "
             "VALUES ('u" +
             std::to_string(seq) + "', 'TR-" + std::to_string(seq) + "', 'internal', '2026-10-09', 'x', 'x', " +
             std::to_string(seq) + ")");
    }
};

// Kinds count apart: two invoices leave the first purchase order at 1. The key is seq_po, not the
// enum's name.
TEST_F(Numbering, every_kind_starts_at_one_and_stores_its_counter) {
    EXPECT_EQ(next(Document::invoice), 1);
    EXPECT_EQ(counter("seq_invoice"), "1");
    EXPECT_EQ(next(Document::invoice), 2);
    EXPECT_EQ(next(Document::purchase_order), 1);
    EXPECT_EQ(counter("seq_po"), "1");
}

// The result is one more than the larger of 12 and the counter: 7 gives 13, 20 gives 21. Text that
// is no number, or is too large for 64 bits, leaves the stored 12 to decide, so a damaged counter
// cannot bring back a used number.
TEST_F(Numbering, the_next_number_is_above_both_counter_and_stored_seq) {
    add_transfer(12);
    // Legend: stored counter text, expected next number (the table's largest seq is 12).
    struct Case {
        const char* counter;
        std::int64_t expected;
    } cases[] = {
        {"7", 13}, {"20", 21}, {"abc", 13}, {"5 ", 13}, {"+30", 31}, {"-4", 13}, {"", 13}, {"99999999999999999999", 13},
    };
    for (const auto& c : cases) {
        set_counter("seq_transfer", c.counter);
        // Stores no transfer, so the table's largest seq stays 12 for every case.
        EXPECT_EQ(next(Document::stock_transfer), c.expected) << '"' << c.counter << '"';
        EXPECT_EQ(counter("seq_transfer"), std::to_string(c.expected));
    }
}

// At the largest number the counter refuses instead of wrapping to a negative number that would
// repeat; the number below it is still given. Legend: stored seq, stored counter, expected.
TEST_F(Numbering, the_largest_number_is_the_last_one_given) {
    const std::string largest = std::to_string(std::numeric_limits<std::int64_t>::max());
    const std::string below = std::to_string(std::numeric_limits<std::int64_t>::max() - 1);
    set_counter("seq_transfer", below);
    EXPECT_EQ(next(Document::stock_transfer), std::numeric_limits<std::int64_t>::max());
    struct Case {
        std::optional<std::int64_t> seq;
        // The order matters: the first case needs a table without transfers to show that the
        // counter alone refuses, and the row added by the second stays.
        std::string counter;
    } cases[] = {{std::nullopt, largest}, {std::numeric_limits<std::int64_t>::max(), "1"}};
    for (const auto& c : cases) {
        if (c.seq) add_transfer(*c.seq);
        set_counter("seq_transfer", c.counter);
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        auto seq = next_sequence(*conn, Document::stock_transfer);
        ASSERT_FALSE(seq) << *seq;
        EXPECT_EQ(seq.error().detail(), "errors.numbersUsedUp");
        // Read inside the same open transaction, so a counter changed by the refused call would
        // show here even though nothing is committed.
        EXPECT_EQ(*repo::read_app_meta(*conn, "seq_transfer"), c.counter);
    }
}

// The inner block ends without a commit, so the counter written for number 1 is rolled back and
// the next document gets 1 again. The block also lets go of the connection before next() takes its
// own.
TEST_F(Numbering, an_abandoned_document_gives_its_number_to_the_next) {
    {
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        ASSERT_TRUE(tx);
        EXPECT_EQ(*next_sequence(*conn, Document::job_card), 1);
    }
    EXPECT_EQ(next(Document::job_card), 1);
}

}  // namespace
}  // namespace tdm::testing
