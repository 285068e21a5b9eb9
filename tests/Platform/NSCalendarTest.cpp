/*
 * Checks the conversion between instants and Gregorian calendar fields, which goes through the
 * local time zone in both directions. Tests whose result depends on the zone hold a ScopedTimeZone
 * before they convert anything, so the expected seconds do not vary with the machine. The
 * remaining tests cover the calendar's use as a lock and the identifiers of locales.
 */
#include <ZVUIUtil/Platform/NSCalendar.h>

#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

constexpr double kJuly15UTC = 1721001600; // 2024-07-15 00:00:00 UTC, a Monday

std::shared_ptr<NSCalendar> gregorian() {
    return NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
}

// Sets the six units from year to second and leaves the others undefined; a test that needs
// nanoseconds adds them itself.
std::shared_ptr<NSDateComponents> fields(NSInteger year, NSInteger month, NSInteger day,
                                         NSInteger hour, NSInteger minute, NSInteger second) {
    auto c = NSDateComponents::make();
    c->setYear(year);
    c->setMonth(month);
    c->setDay(day);
    c->setHour(hour);
    c->setMinute(minute);
    c->setSecond(second);
    return c;
}

TEST(NSCalendar, OnlyGregorian) {
    EXPECT_EQ(gregorian()->calendarIdentifier(), "gregorian");
    EXPECT_EQ(NSCalendar::calendarWithIdentifier("buddhist"), nullptr);
}

TEST(NSCalendar, ComponentsInUnitsAsked) {
    ScopedTimeZone zone("UTC");
    const auto date =
        NSDate::dateWithTimeIntervalSince1970(kJuly15UTC + 13 * 3600 + 45 * 60 + 30.25);
    // The mask 252 brings back the six units from year to second, as the checks show; weekday and
    // nanosecond have to be asked for separately.
    const auto all =
        gregorian()->components(252 | NSCalendarUnitWeekday | NSCalendarUnitNanosecond, date);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->year(), 2024);
    EXPECT_EQ(all->month(), 7);
    EXPECT_EQ(all->day(), 15);
    EXPECT_EQ(all->hour(), 13);
    EXPECT_EQ(all->minute(), 45);
    EXPECT_EQ(all->second(), 30);
    // Weekdays count from Sunday as 1, so a Monday is 2.
    EXPECT_EQ(all->weekday(), 2);
    // The fraction 0.25 is exact in binary, so the nanoseconds can be compared without a
    // tolerance.
    EXPECT_EQ(all->nanosecond(), 250000000);

    const auto some = gregorian()->components(224, date);
    // A unit that was not asked for reads as undefined, not 0, so it cannot be mistaken for a real
    // value such as midnight's hour.
    EXPECT_EQ(some->year(), NSDateComponentUndefined);
    EXPECT_EQ(some->nanosecond(), NSDateComponentUndefined);
    EXPECT_EQ(some->hour(), 13);

    EXPECT_EQ(gregorian()->components(252, nullptr), nullptr);
    // An instant too far away for calendar fields gives null instead of wrapped numbers.
    EXPECT_EQ(gregorian()->components(252, NSDate::dateWithTimeIntervalSince1970(1e300)), nullptr);
}

TEST(NSCalendar, DateFromComponentsFollowsTheLocalZone) {
    struct Case {
        const char* zone;
        NSInteger month, day;
        double expected; // seconds since 1970 of that day's 12:00:00 local time
    };
    // The expected value is local noon less the zone's offset: in New York 12 + 4 = 16 hours after
    // UTC midnight in July but 12 + 5 = 17 in January, and in Kolkata 12 - 5.5 = 6.5. The January
    // base, 1705276800, is 2024-01-15 00:00:00 UTC.
    const Case cases[] = {
        {"UTC", 7, 15, kJuly15UTC + 12 * 3600},
        {"America/New_York", 7, 15, kJuly15UTC + 16 * 3600},       // EDT, UTC-4
        {"America/New_York", 1, 15, 1705276800 + 17 * 3600},       // EST, UTC-5
        {"EST5EDT,M3.2.0,M11.1.0", 7, 15, kJuly15UTC + 16 * 3600}, // same rules, POSIX form
        {"Asia/Kolkata", 7, 15, kJuly15UTC + 6.5 * 3600},          // UTC+5:30
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        const auto date = gregorian()->dateFromComponents(fields(2024, c.month, c.day, 12, 0, 0));
        ASSERT_NE(date, nullptr) << c.zone;
        EXPECT_EQ(date->timeIntervalSince1970(), c.expected) << c.zone;
        // Converting back must give the same local day and hour, so both directions have to apply
        // the same offset.
        const auto back = gregorian()->components(252, date);
        EXPECT_EQ(back->day(), c.day) << c.zone;
        EXPECT_EQ(back->hour(), 12) << c.zone;
    }
}

TEST(NSCalendar, DateFromComponentsDefaultsAndCarries) {
    ScopedTimeZone zone("UTC");
    auto c = fields(2024, 13, 1, 0, 0, 0); // month 13 is January of the next year
    c->setNanosecond(500000000);
    // The whole part is 2025-01-01 00:00:00 UTC, and the 500000000 nanoseconds add the half
    // second.
    EXPECT_EQ(gregorian()->dateFromComponents(c)->timeIntervalSince1970(), 1735689600.5);

    auto onlyYear = NSDateComponents::make();
    onlyYear->setYear(1970);
    // Undefined month and day count as the first and an undefined time as midnight, so the year
    // 1970 alone is instant 0.
    EXPECT_EQ(gregorian()->dateFromComponents(onlyYear)->timeIntervalSince1970(), 0.0);

    // One second before 1970 is a valid instant even though mktime answers -1 for it.
    EXPECT_EQ(
        gregorian()->dateFromComponents(fields(1969, 12, 31, 23, 59, 59))->timeIntervalSince1970(),
        -1.0);

    EXPECT_EQ(gregorian()->dateFromComponents(nullptr), nullptr);
    // The year 2^40 does not fit a 32-bit field, where it would be cut to 0; the answer is null
    // instead of a wrong date.
    EXPECT_EQ(gregorian()->dateFromComponents(fields(NSInteger{1} << 40, 1, 1, 0, 0, 0)), nullptr);
}

TEST(NSCalendar, LockIsReentrant) {
    const auto calendar = gregorian();
    std::scoped_lock outer(*calendar);
    // With a plain mutex this second lock on the same thread would deadlock.
    std::scoped_lock inner(*calendar);
    // A successful try_lock adds a third level, which needs its own unlock; the two scoped locks
    // release only theirs.
    if (calendar->try_lock())
        calendar->unlock();
    else
        ADD_FAILURE() << "try_lock failed on the thread that holds the lock";
}

TEST(NSLocale, CurrentLocaleOfTheCLocale) {
    // Tests run in the "C" locale unless a program picks another.
    EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "en_US_POSIX");
    EXPECT_EQ(NSLocale::localeWithLocaleIdentifier("de_DE")->localeIdentifier(), "de_DE");
}

} // namespace
