// The exact sum in two halves against SQLite itself: every total that fits in int64 comes out
// exact, whatever the running total did on the way, and one that does not is the amount key.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/money.h"
#include "db/connection.h"
#include "db/row_reader.h"
#include "db/split_sum.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(SplitSum, totals_that_fit_are_exact_and_the_rest_are_too_large) {
    TempDir dir;
    // Declared after `dir`, so the connection is destroyed before the folder object that holds its
    // file.
    auto db = std::move(*db::Db::open(dir.path() / "sums.db"));
    ASSERT_TRUE(db->exec("CREATE TABLE t (x INTEGER)"));
    struct Case {
        const char* name;
        std::vector<std::int64_t> values;
        std::optional<std::int64_t> sum;  // none: too large
    };
    // The order of values matters: {kMax, 1, -1} takes a plain int64 running total past the end at
    // its second row, yet the total is kMax. kMax is odd, so two of kMax / 2 make kMax - 1, which
    // still fits, and only the third goes past.
    const Case cases[] = {
        {"no rows", {}, 0},
        {"small of both signs", {5, -7, 1000}, 998},
        {"the largest", {kMax}, kMax},
        {"the smallest", {kMin}, kMin},
        {"past the largest on the way only", {kMax, 1, -1}, kMax},
        {"past the smallest on the way only", {kMin, -1, 1}, kMin},
        {"the two ends", {kMax, kMin}, -1},
        {"past the largest", {kMax, 1}, std::nullopt},
        {"past the smallest", {kMin, -1}, std::nullopt},
        {"three halves of the largest", {kMax / 2, kMax / 2, kMax / 2}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one table, so rows left from the case before would be added to this sum.
        ASSERT_TRUE(db->exec("DELETE FROM t"));
        for (auto value : c.values) ASSERT_TRUE(db->run("INSERT INTO t VALUES (?1)", value));
        auto stmt = db->prepare("SELECT " + db::split_sum_columns("x") + " FROM t");
        ASSERT_TRUE(stmt);
        // An aggregate without GROUP BY gives one row even over an empty table, so this holds for
        // "no rows" too.
        ASSERT_TRUE(*stmt->step());
        db::RowReader r(*stmt);
        // Separate statements fix the reading order, high before low; as arguments of one call the
        // two reads could run in either order.
        const std::int64_t high = r.integer();
        const std::int64_t low = r.integer();
        ASSERT_TRUE(r.done("sum"));
        auto sum = db::joined_sum(high, low);
        // Tests whether a sum is expected, not its value: the 0 of "no rows" takes this branch.
        if (c.sum) {
            ASSERT_TRUE(sum) << sum.error().detail();
            EXPECT_EQ(*sum, *c.sum);
        } else {
            ASSERT_FALSE(sum);
            EXPECT_EQ(sum.error().detail(), money::kAmountTooLarge);
        }
    }
}

}  // namespace
}  // namespace tdm::testing
