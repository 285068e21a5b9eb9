/*
 * Pins the date helpers to known instants: which clock times count as before, at or after noon,
 * and which instant zv_noonToday gives for a day. Expected values are seconds since 1970 worked
 * out by hand from a local midnight, so tests with fixed expectations hold a ScopedTimeZone while
 * they call the helpers. The last tests cover shared state: one calendar object for all threads,
 * and a lock on it that a caller may already hold.
 */
#include <ZVUIUtil/Additions/NSDateAdditions.h>

#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

using namespace ZVUIAdditions;

namespace {

struct Zone {
    const char* name;
    // A zone behind UTC reaches midnight later, so its offset is added: New York's is 04:00 UTC.
    // Kolkata is 5.5 hours ahead, so its midnight is 18:30 UTC of the day before.
    double midnight; // seconds since 1970 of 2024-07-15 00:00 local time
};

// UTC, a zone in daylight saving time (EDT, UTC-4), its POSIX spelling, and a half-hour zone.
const Zone kZones[] = {
    {"UTC", 1721001600},
    {"America/New_York", 1721001600 + 4 * 3600},
    {"EST5EDT,M3.2.0,M11.1.0", 1721001600 + 4 * 3600},
    {"Asia/Kolkata", 1721001600 - 5.5 * 3600},
};

// Adds elapsed seconds to midnight, so hour and minute are the clock's reading only while the
// zone's offset stays what it was at midnight. The clock-change test therefore passes only 00:01.
std::shared_ptr<NSDate> at(double midnight, int hour, int minute, double second) {
    return NSDate::dateWithTimeIntervalSince1970(midnight + hour * 3600 + minute * 60 + second);
}

TEST(NSDateAdditions, NoonTestsLookAtHourAndMinute) {
    struct Case {
        int hour, minute;
        double second;
        bool before, noon, after;
    };
    // Noon is the whole minute 12:00, so 12:00:59.5 still counts. In the rows from 12:01 to 12:59
    // all three answers are false, and after noon begins at 13:00.
    const Case cases[] = {
        {0, 0, 0, true, false, false},        {11, 59, 59, true, false, false},
        {11, 59, 59.999, true, false, false}, {12, 0, 0, false, true, false},
        {12, 0, 45, false, true, false},      {12, 0, 59.5, false, true, false},
        {12, 1, 0, false, false, false},      {12, 30, 0, false, false, false},
        {12, 59, 59, false, false, false},    {13, 0, 0, false, false, true},
        {23, 59, 59, false, false, true},
    };
    for (const auto& zone : kZones) {
        ScopedTimeZone tz(zone.name);
        for (const auto& c : cases) {
            const auto date = at(zone.midnight, c.hour, c.minute, c.second);
            SCOPED_TRACE(testing::Message()
                         << zone.name << " " << c.hour << ":" << c.minute << ":" << c.second);
            EXPECT_EQ(zv_isBeforeNoon(date), c.before);
            EXPECT_EQ(zv_isNoon(date), c.noon);
            EXPECT_EQ(zv_isAfterNoon(date), c.after);
        }
    }
}

TEST(NSDateAdditions, NoonTodayIsNoonOfTheLocalDay) {
    for (const auto& zone : kZones) {
        ScopedTimeZone tz(zone.name);
        const double noon = zone.midnight + 12 * 3600;
        for (const auto& now : {at(zone.midnight, 0, 1, 0), at(zone.midnight, 23, 59, 59.75)}) {
            const auto result = zv_noonToday(now);
            ASSERT_NE(result, nullptr) << zone.name;
            EXPECT_EQ(result->timeIntervalSince1970(), noon) << zone.name;
            EXPECT_TRUE(zv_isNoon(result));
            // The nanosecond unit is asked for as well, to show that the .75 of the second input
            // does not survive in the result.
            const auto c = zv_dateComponents(result, 252 | NSCalendarUnitNanosecond);
            EXPECT_EQ(c->second(), 0);
            EXPECT_EQ(c->nanosecond(), 0);
        }
    }
}

TEST(NSDateAdditions, NoonTodayOnDaysWithAClockChange) {
    ScopedTimeZone tz("America/New_York");
    struct Case {
        double midnightUTC; // 00:00 UTC of the day
        double startOffset; // hours behind UTC at local midnight
        double noonOffset;  // hours behind UTC at local noon
    };
    // 2024-03-10 springs forward at 02:00 (EST to EDT); 2024-11-03 falls back at 02:00.
    for (const auto& c : {Case{1710028800, 5, 4}, Case{1730592000, 4, 5}}) {
        const double midnight = c.midnightUTC + c.startOffset * 3600;
        // In March, noon is 1710028800 + 16 * 3600 = 1710086400, only 11 elapsed hours after local
        // midnight; in November it is 1730592000 + 17 * 3600 = 1730653200, 13 hours after. Adding
        // a fixed 12 hours to midnight would miss both.
        const double expected = c.midnightUTC + (12 + c.noonOffset) * 3600;
        EXPECT_EQ(zv_noonToday(at(midnight, 0, 1, 0))->timeIntervalSince1970(), expected);
        // 23:59 local, in the offset of the afternoon.
        const auto late = NSDate::dateWithTimeIntervalSince1970(
            c.midnightUTC + (23 + c.noonOffset) * 3600 + 59 * 60);
        // Confirms that the late instant is on the same local day, so that the noon expected of it
        // is the same one.
        EXPECT_EQ(zv_dateComponents(late, 252)->day(),
                  zv_dateComponents(at(midnight, 0, 1, 0), 252)->day());
        EXPECT_EQ(zv_noonToday(late)->timeIntervalSince1970(), expected);
    }
}

TEST(NSDateAdditions, NoonTodayUsesTheRealNow) {
    const auto before = zv_dateComponents(NSDate::date(), 252);
    const auto noon = zv_noonToday();
    const auto after = zv_dateComponents(NSDate::date(), 252);
    ASSERT_NE(noon, nullptr);
    EXPECT_TRUE(zv_isNoon(noon));
    const auto day = zv_dateComponents(noon, 252);
    const auto sameDay = [&](const std::shared_ptr<NSDateComponents>& c) {
        return c->year() == day->year() && c->month() == day->month() && c->day() == day->day();
    };
    EXPECT_TRUE(sameDay(before) || sameDay(after)); // midnight may pass between the calls
    EXPECT_EQ(day->hour(), 12);
    EXPECT_EQ(day->minute(), 0);
    EXPECT_EQ(day->second(), 0);
}

TEST(NSDateAdditions, NullDates) {
    // An explicit null is not the same as no argument: zv_noonToday() and zv_sharedCalendar()
    // without one give a result, with null they give null.
    EXPECT_EQ(zv_sharedCalendar(nullptr), nullptr);
    EXPECT_EQ(zv_dateComponents(nullptr, 252), nullptr);
    EXPECT_EQ(zv_noonToday(nullptr), nullptr);
    EXPECT_FALSE(zv_isNoon(nullptr));
    EXPECT_FALSE(zv_isBeforeNoon(nullptr));
    EXPECT_FALSE(zv_isAfterNoon(nullptr));
}

TEST(NSDateAdditions, SharedCalendarIsOneObjectForAllThreads) {
    constexpr int kThreads = 8;
    // Thread i writes only elements 2 * i and 2 * i + 1 here and element i of noon, so the threads
    // need no lock between them.
    std::vector<std::shared_ptr<NSCalendar>> seen(kThreads * 2);
    std::vector<char> noon(kThreads); // not vector<bool>: its elements share words
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    const auto date = NSDate::date();
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[2 * i] = i % 2 ? zv_sharedCalendar() : zv_sharedCalendar(date);
            noon[i] = zv_isNoon(zv_noonToday());
            seen[2 * i + 1] = zv_sharedCalendar();
        });
    }
    for (auto& t : threads)
        t.join();
    ASSERT_NE(seen[0], nullptr);
    for (int i = 0; i < kThreads * 2; ++i)
        EXPECT_EQ(seen[i], seen[0]) << i;
    for (int i = 0; i < kThreads; ++i)
        EXPECT_TRUE(noon[i]) << i;
    EXPECT_EQ(seen[0]->calendarIdentifier(), NSCalendarIdentifierGregorian);
    ASSERT_NE(seen[0]->locale(), nullptr);
}

TEST(NSDateAdditions, CallersMayHoldTheCalendarLock) {
    const auto calendar = zv_sharedCalendar();
    std::scoped_lock lock(*calendar);
    // The computations take the same re-entrant lock again on this thread.
    EXPECT_NE(zv_noonToday(), nullptr);
    bool free = true;
    // The attempt has to come from another thread, because the re-entrant lock would let this one
    // in again. A refusal shows that the computation above gave back only its own hold and left
    // the caller's in place.
    std::thread([&] { free = calendar->try_lock(); }).join();
    EXPECT_FALSE(free);
}

} // namespace
