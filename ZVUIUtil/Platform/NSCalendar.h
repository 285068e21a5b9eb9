#pragma once

#include <ZVUIUtil/Platform/NSDate.h>
#include <ZVUIUtil/Platform/NSLocale.h>
#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/Platform/NSRange.h>
#include <ZVUIUtil/ZVThreadSafety.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <limits>
#include <memory>
#include <mutex>
#include <string>

// Calendar units, combined into masks.
using NSCalendarUnit = std::uint64_t;
inline constexpr NSCalendarUnit NSCalendarUnitYear = 4;
inline constexpr NSCalendarUnit NSCalendarUnitMonth = 8;
inline constexpr NSCalendarUnit NSCalendarUnitDay = 16;
inline constexpr NSCalendarUnit NSCalendarUnitHour = 32;
inline constexpr NSCalendarUnit NSCalendarUnitMinute = 64;
inline constexpr NSCalendarUnit NSCalendarUnitSecond = 128;
inline constexpr NSCalendarUnit NSCalendarUnitWeekday = 512;
inline constexpr NSCalendarUnit NSCalendarUnitNanosecond = 32768;

// The value of a component that is not set.
inline constexpr NSInteger NSDateComponentUndefined = std::numeric_limits<NSInteger>::max();

// Calendar fields of a date; each is NSDateComponentUndefined until set. Weekday 1 is Sunday.
// Not safe to change from two threads at once.
class ZVUIUTIL_EXPORT NSDateComponents : public NSObject {
public:
    static std::shared_ptr<NSDateComponents> make() { return std::make_shared<NSDateComponents>(); }

    NSInteger year() const { return year_; }
    NSInteger month() const { return month_; }
    NSInteger day() const { return day_; }
    NSInteger hour() const { return hour_; }
    NSInteger minute() const { return minute_; }
    NSInteger second() const { return second_; }
    NSInteger nanosecond() const { return nanosecond_; }
    NSInteger weekday() const { return weekday_; }

    void setYear(NSInteger value) { year_ = value; }
    void setMonth(NSInteger value) { month_ = value; }
    void setDay(NSInteger value) { day_ = value; }
    void setHour(NSInteger value) { hour_ = value; }
    void setMinute(NSInteger value) { minute_ = value; }
    void setSecond(NSInteger value) { second_ = value; }
    void setNanosecond(NSInteger value) { nanosecond_ = value; }
    void setWeekday(NSInteger value) { weekday_ = value; }

private:
    NSInteger year_ = NSDateComponentUndefined;
    NSInteger month_ = NSDateComponentUndefined;
    NSInteger day_ = NSDateComponentUndefined;
    NSInteger hour_ = NSDateComponentUndefined;
    NSInteger minute_ = NSDateComponentUndefined;
    NSInteger second_ = NSDateComponentUndefined;
    NSInteger nanosecond_ = NSDateComponentUndefined;
    NSInteger weekday_ = NSDateComponentUndefined;
};

using NSCalendarIdentifier = std::string;
extern ZVUIUTIL_EXPORT const NSCalendarIdentifier NSCalendarIdentifierGregorian; // "gregorian"

// A calendar: the proleptic Gregorian calendar in the process's local time zone as the C library
// sees it (the TZ environment variable, read again at every computation). It has no time zone of
// its own.
//
// Thread rule: the calendar is not safe to use from two threads at once; its users share the
// re-entrant lock that belongs to it (lock, unlock, try_lock; usable with std::scoped_lock) and
// hold it around every use.
class ZVUIUTIL_EXPORT ZV_CAPABILITY("mutex") NSCalendar : public NSObject {
public:
    // A calendar for the identifier, or null for a calendar system other than Gregorian.
    static std::shared_ptr<NSCalendar>
    calendarWithIdentifier(const NSCalendarIdentifier& identifier);

    explicit NSCalendar(NSCalendarIdentifier identifier) : identifier_(std::move(identifier)) {}

    const NSCalendarIdentifier& calendarIdentifier() const { return identifier_; }
    const std::shared_ptr<NSLocale>& locale() const { return locale_; }
    void setLocale(std::shared_ptr<NSLocale> locale) { locale_ = std::move(locale); }

    // The fields of `date` in the given units (year, month, day, hour, minute, second, weekday,
    // nanosecond); other fields stay undefined. Null for a null date or an instant the C library
    // cannot represent.
    std::shared_ptr<NSDateComponents> components(NSCalendarUnit units,
                                                 const std::shared_ptr<NSDate>& date) const;
    // The instant of the fields: an undefined year, month or day counts as 1, an undefined time
    // field as 0; fields out of their range carry over (month 13 is January of the next year).
    // Null for null components or fields the C library cannot represent.
    std::shared_ptr<NSDate>
    dateFromComponents(const std::shared_ptr<NSDateComponents>& components) const;

    void lock() const ZV_ACQUIRE() { mutex_.lock(); }
    void unlock() const ZV_RELEASE() { mutex_.unlock(); }
    bool try_lock() const ZV_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

private:
    NSCalendarIdentifier identifier_;
    std::shared_ptr<NSLocale> locale_;
    mutable std::recursive_mutex mutex_;
};
