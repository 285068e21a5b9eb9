/*
 * Splits dates into fields on one lazily built Gregorian calendar and answers noon questions from
 * those fields. The noon builder and the three hour tests all go through zv_dateComponents, which
 * turns a null date into null components, so each of them needs only one null check. The calendar
 * is locked for the split and locked again for the rebuild, but not in between.
 */
#include <ZVUIUtil/Additions/NSDateAdditions.h>

#include <mutex>

namespace ZVUIAdditions {

std::shared_ptr<NSCalendar> zv_sharedCalendar() {
    static std::once_flag once;
    // Never destroyed, so that it outlives every thread still using it at exit.
    static std::shared_ptr<NSCalendar>* shared = nullptr;
    // Threads that arrive during the first call wait here until the pointer is set, so the
    // dereference below never sees null. If the lambda throws, the flag stays unset and the next
    // call tries again.
    std::call_once(once, [] {
        auto calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
        calendar->setLocale(NSLocale::currentLocale());
        shared = new std::shared_ptr<NSCalendar>(std::move(calendar));
    });
    return *shared;
}

std::shared_ptr<NSCalendar> zv_sharedCalendar(const std::shared_ptr<NSDate>& date) {
    return date ? zv_sharedCalendar() : nullptr;
}

std::shared_ptr<NSDateComponents> zv_dateComponents(const std::shared_ptr<NSDate>& date,
                                                    NSCalendarUnit units) {
    if (!date) return nullptr;
    const auto calendar = zv_sharedCalendar();
    std::scoped_lock lock(*calendar);
    return calendar->components(units, date);
}

std::shared_ptr<NSDate> zv_noonToday() {
    return zv_noonToday(NSDate::date());
}

std::shared_ptr<NSDate> zv_noonToday(const std::shared_ptr<NSDate>& now) {
    const auto components = zv_dateComponents(now, kZVNoonTodayUnits);
    if (!components) return nullptr;
    // The day fields stay as split from now: 3 May 17:45:10 becomes 3 May 12:00:00. Nanoseconds
    // are not in the unit mask, so they are set here too.
    components->setHour(12);
    components->setMinute(0);
    components->setSecond(0);
    components->setNanosecond(0);
    const auto calendar = zv_sharedCalendar();
    std::scoped_lock lock(*calendar);
    return calendar->dateFromComponents(components);
}

bool zv_isNoon(const std::shared_ptr<NSDate>& date) {
    const auto components = zv_dateComponents(date, kZVNoonTestUnits);
    return components && components->hour() == 12 && components->minute() == 0;
}

bool zv_isAfterNoon(const std::shared_ptr<NSDate>& date) {
    const auto components = zv_dateComponents(date, kZVNoonTestUnits);
    return components && components->hour() > 12;
}

bool zv_isBeforeNoon(const std::shared_ptr<NSDate>& date) {
    const auto components = zv_dateComponents(date, kZVNoonTestUnits);
    return components && components->hour() < 12;
}

} // namespace ZVUIAdditions
