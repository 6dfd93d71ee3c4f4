// Calendar days: reading the date at the head of a stored text.
#include <gtest/gtest.h>

#include "core/calendar.h"

namespace tdm::testing {
namespace {

using calendar::date_text;
using calendar::leading_date;

TEST(CalendarDates, leading_date_reads_the_first_ten_characters) {
    EXPECT_EQ(date_text(*leading_date("2026-03-01")), "2026-03-01");
    EXPECT_EQ(date_text(*leading_date("2026-03-01T23:59:59.000Z")), "2026-03-01");
    EXPECT_FALSE(leading_date("2026-3-1"));
    EXPECT_FALSE(leading_date("2026-02-30"));
    EXPECT_FALSE(leading_date("yesterday!"));
}

}  // namespace
}  // namespace tdm::testing
