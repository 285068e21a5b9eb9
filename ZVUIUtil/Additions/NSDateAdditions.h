#pragma once

#include <ZVUIUtil/Platform/NSCalendar.h>
#include <ZVUIUtil/Platform/NSDate.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>

// Noon dates on one process-wide Gregorian calendar.
//
// 1. The shared calendar is made on first use, exactly once (std::call_once), with the locale
//    current at that moment, and lives for the rest of the process.
// 2. It has no time zone of its own: days and hours are those of the process's local time zone
//    (TZ) at each computation.
// 3. Every computation here holds the calendar's re-entrant lock; callers that use the calendar
//    directly take the same lock (std::scoped_lock lock(*zv_sharedCalendar());).
// All functions may be called from any thread. A null date gives null or false.
namespace ZVUIAdditions {

// Unit masks: year to second, and hour to second.
inline constexpr NSCalendarUnit kZVNoonTodayUnits = 252;
inline constexpr NSCalendarUnit kZVNoonTestUnits = 224;

// The shared calendar (type-level form, and the same calendar asked of a date).
ZVUIUTIL_EXPORT std::shared_ptr<NSCalendar> zv_sharedCalendar();
ZVUIUTIL_EXPORT std::shared_ptr<NSCalendar> zv_sharedCalendar(const std::shared_ptr<NSDate>& date);

// The date's fields in `units` in the shared calendar.
ZVUIUTIL_EXPORT std::shared_ptr<NSDateComponents>
zv_dateComponents(const std::shared_ptr<NSDate>& date, NSCalendarUnit units);

// Today at 12:00:00.000 in the shared calendar. The overload takes the "now" whose day it uses.
ZVUIUTIL_EXPORT std::shared_ptr<NSDate> zv_noonToday();
ZVUIUTIL_EXPORT std::shared_ptr<NSDate> zv_noonToday(const std::shared_ptr<NSDate>& now);

// By hour and minute only: noon is the whole minute 12:00; before noon is up to 11:59:59; after
// noon is from 13:00:00 on. From 12:01 to 12:59:59 none is true.
ZVUIUTIL_EXPORT bool zv_isNoon(const std::shared_ptr<NSDate>& date);
ZVUIUTIL_EXPORT bool zv_isAfterNoon(const std::shared_ptr<NSDate>& date);
ZVUIUTIL_EXPORT bool zv_isBeforeNoon(const std::shared_ptr<NSDate>& date);

} // namespace ZVUIAdditions
