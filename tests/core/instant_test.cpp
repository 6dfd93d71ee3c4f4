// Shop time: the business day of an instant in the shop's zone with its start hour, and the
// instant texts the clock mark may hold.
#include <gtest/gtest.h>

#include <date/tz.h>

#include "services/business_day.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

Instant at(const char* text) {
    auto parsed = parse_instant(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(0);
}

TEST(BusinessDate, follows_the_zone_and_the_start_hour) {
    // Legend: zone name, start hour, instant, expected business date.
    struct Case {
        const char* zone;
        std::int64_t start_hour;
        const char* instant;
        const char* expected;
    } cases[] = {
        // 01:00 local on the 10th in Karachi.
        {"Asia/Karachi", 0, "2026-10-09T20:00:00.000Z", "2026-10-10"},
        {"UTC", 0, "2026-10-09T20:00:00.000Z", "2026-10-09"},
        {"Mars/Olympus", 0, "2026-10-09T20:00:00.000Z", "2026-10-09"},
        {"", 0, "2026-10-09T20:00:00.000Z", "2026-10-09"},
        // Letter case counts: this is not the Karachi zone.
        {"asia/karachi", 0, "2026-10-09T20:00:00.000Z", "2026-10-09"},
        // A link name is a zone too.
        {"Asia/Calcutta", 0, "2026-10-09T20:00:00.000Z", "2026-10-10"},
        // 05:30 and 06:00 local with a day that starts at 06:00.
        {"Asia/Karachi", 6, "2026-10-09T00:30:00.000Z", "2026-10-08"},
        {"Asia/Karachi", 6, "2026-10-09T01:00:00.000Z", "2026-10-09"},
        {"Asia/Karachi", 23, "2026-10-09T17:59:59.999Z", "2026-10-08"},
        {"Asia/Karachi", 23, "2026-10-09T18:00:00.000Z", "2026-10-09"},
        // Out-of-range hours are clamped, never refused.
        {"UTC", -3, "2026-10-09T00:30:00.000Z", "2026-10-09"},
        {"UTC", 40, "2026-10-09T22:59:59.999Z", "2026-10-08"},
        // The clocks go forward at 01:00 UTC: two elapsed hours before 02:30 summer time is
        // 23:30 winter time of the day before.
        {"Europe/London", 2, "2026-03-29T01:30:00.000Z", "2026-03-28"},
        // West of UTC across midnight.
        {"America/New_York", 0, "2026-10-10T03:59:59.999Z", "2026-10-09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(business_date_in(find_zone(c.zone), c.start_hour, at(c.instant)), c.expected)
            << c.zone << " " << c.start_hour << " " << c.instant;
    }
}

TEST(ParseRfc3339, accepts_any_offset_and_fraction) {
    // Legend: text, expected instant text (nullptr = refused).
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"2026-10-09T08:15:00.000Z", "2026-10-09T08:15:00.000Z"},
        {"2026-10-09T13:15:00+05:00", "2026-10-09T08:15:00.000Z"},
        {"2026-10-09T04:45:00.5-03:30", "2026-10-09T08:15:00.500Z"},
        {"2026-10-09T08:15:00.999999Z", "2026-10-09T08:15:00.999Z"},
        {"2026-10-09t08:15:00z", "2026-10-09T08:15:00.000Z"},
        {"2026-10-09T08:15:00", nullptr},
        {"2026-10-09 08:15:00Z", nullptr},
        {"2026-02-30T08:15:00Z", nullptr},
        {"2026-10-09T08:15:00.Z", nullptr},
        {"2026-10-09T08:15:00+0500", nullptr},
        {"yesterday", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto parsed = parse_rfc3339(c.text);
        if (c.expected) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(instant_text(*parsed), c.expected) << c.text;
        } else {
            EXPECT_FALSE(parsed) << c.text;
        }
    }
}

class ShopTime : public ShopFixture {
protected:
    std::string today(const char* instant) {
        auto conn = state->lock_db();
        auto date = business_date(*conn, at(instant));
        EXPECT_TRUE(date) << date.error().display();
        return date ? *date : "";
    }
};

TEST_F(ShopTime, reads_the_shops_settings_afresh) {
    // A new shop is in Karachi with the day starting at midnight.
    EXPECT_EQ(today("2026-10-09T20:00:00.000Z"), "2026-10-10");
    exec("UPDATE shop_settings SET business_day_start_hour = 6 WHERE id = 1");
    EXPECT_EQ(today("2026-10-09T00:30:00.000Z"), "2026-10-08");
    exec("UPDATE shop_settings SET timezone = 'Nowhere/Town', business_day_start_hour = 0 WHERE id = 1");
    EXPECT_EQ(today("2026-10-09T20:00:00.000Z"), "2026-10-09");

    auto zone = shop_time_zone(*state);
    ASSERT_TRUE(zone);
    EXPECT_EQ((*zone)->name(), "UTC");
}

}  // namespace
}  // namespace tdm::testing
