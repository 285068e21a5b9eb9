#pragma once

#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>

using NSTimeInterval = double; // seconds

// Seconds from 1970-01-01 00:00:00 UTC to the reference date 2001-01-01 00:00:00 UTC.
inline constexpr NSTimeInterval NSTimeIntervalSince1970 = 978307200.0;

// An immutable instant, kept as seconds since the reference date (UTC). Safe to share between
// threads.
class ZVUIUTIL_EXPORT NSDate : public NSObject {
public:
    // Now, from the system clock.
    static std::shared_ptr<NSDate> date();
    static std::shared_ptr<NSDate> dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds);
    static std::shared_ptr<NSDate> dateWithTimeIntervalSince1970(NSTimeInterval seconds);

    explicit NSDate(NSTimeInterval sinceReferenceDate) : sinceReferenceDate_(sinceReferenceDate) {}

    NSTimeInterval timeIntervalSinceReferenceDate() const { return sinceReferenceDate_; }
    NSTimeInterval timeIntervalSince1970() const {
        return sinceReferenceDate_ + NSTimeIntervalSince1970;
    }
    bool isEqualToDate(const NSDate& other) const {
        return sinceReferenceDate_ == other.sinceReferenceDate_;
    }

private:
    NSTimeInterval sinceReferenceDate_;
};
