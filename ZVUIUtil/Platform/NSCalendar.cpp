#include <ZVUIUtil/Platform/NSCalendar.h>

#include <climits>
#include <cmath>
#include <ctime>

const NSCalendarIdentifier NSCalendarIdentifierGregorian = "gregorian";

namespace {

// Narrows a field (after adding `offset`) to int; false when it does not fit.
bool toInt(NSInteger value, NSInteger offset, int& out) {
    if (value < INT_MIN - offset || value > INT_MAX - offset) return false;
    out = static_cast<int>(value + offset);
    return true;
}

NSInteger valueOr(NSInteger value, NSInteger fallback) {
    return value == NSDateComponentUndefined ? fallback : value;
}

} // namespace

std::shared_ptr<NSCalendar>
NSCalendar::calendarWithIdentifier(const NSCalendarIdentifier& identifier) {
    if (identifier != NSCalendarIdentifierGregorian) return nullptr;
    return std::make_shared<NSCalendar>(identifier);
}

std::shared_ptr<NSDateComponents>
NSCalendar::components(NSCalendarUnit units, const std::shared_ptr<NSDate>& date) const {
    if (!date) return nullptr;
    const double since1970 = date->timeIntervalSince1970();
    const double whole = std::floor(since1970);
    // time_t is 64-bit here; 2^62 seconds is far beyond any year the C library represents.
    if (!std::isfinite(whole) || std::fabs(whole) > 4611686018427387904.0) return nullptr;
    const auto seconds = static_cast<std::time_t>(whole);
    std::tm fields{};
    tzset(); // localtime_r need not read TZ again by itself
    if (!localtime_r(&seconds, &fields)) return nullptr;

    auto result = NSDateComponents::make();
    if (units & NSCalendarUnitYear) result->setYear(NSInteger{fields.tm_year} + 1900);
    if (units & NSCalendarUnitMonth) result->setMonth(fields.tm_mon + 1);
    if (units & NSCalendarUnitDay) result->setDay(fields.tm_mday);
    if (units & NSCalendarUnitHour) result->setHour(fields.tm_hour);
    if (units & NSCalendarUnitMinute) result->setMinute(fields.tm_min);
    if (units & NSCalendarUnitSecond) result->setSecond(fields.tm_sec);
    if (units & NSCalendarUnitWeekday) result->setWeekday(fields.tm_wday + 1);
    if (units & NSCalendarUnitNanosecond) {
        // The fraction is exact; rounding never carries into the next second.
        const auto nanos = std::llround((since1970 - whole) * 1e9);
        result->setNanosecond(nanos > 999999999 ? 999999999 : nanos);
    }
    return result;
}

std::shared_ptr<NSDate>
NSCalendar::dateFromComponents(const std::shared_ptr<NSDateComponents>& components) const {
    if (!components) return nullptr;
    std::tm fields{};
    if (!toInt(valueOr(components->year(), 1), -1900, fields.tm_year) ||
        !toInt(valueOr(components->month(), 1), -1, fields.tm_mon) ||
        !toInt(valueOr(components->day(), 1), 0, fields.tm_mday) ||
        !toInt(valueOr(components->hour(), 0), 0, fields.tm_hour) ||
        !toInt(valueOr(components->minute(), 0), 0, fields.tm_min) ||
        !toInt(valueOr(components->second(), 0), 0, fields.tm_sec))
        return nullptr;
    fields.tm_isdst = -1; // let the time zone's rules decide
    fields.tm_wday = -1;  // stays -1 only when mktime fails (-1 is also a valid instant)
    const std::time_t seconds = std::mktime(&fields);
    if (seconds == static_cast<std::time_t>(-1) && fields.tm_wday == -1) return nullptr;
    const NSInteger nanos = valueOr(components->nanosecond(), 0);
    return NSDate::dateWithTimeIntervalSinceReferenceDate(
        static_cast<double>(seconds - static_cast<std::time_t>(NSTimeIntervalSince1970)) +
        static_cast<double>(nanos) / 1e9);
}
