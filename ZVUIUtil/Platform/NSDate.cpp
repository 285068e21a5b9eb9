/*
 * Creates dates from the clock or from either epoch, storing seconds since the 2001 reference
 * date.
 */
#include <ZVUIUtil/Platform/NSDate.h>

#include <chrono>

std::shared_ptr<NSDate> NSDate::date() {
    using namespace std::chrono;
    // A clock reading of 978307201.5 s splits into 978307201 s and 500000000 ns, giving 1 + 0.5 =
    // 1.5.
    const auto sinceEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
    const auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    const auto nanos = sinceEpoch - seconds;
    // Whole seconds are shifted in integers, so that only the fraction is rounded.
    return dateWithTimeIntervalSinceReferenceDate(
        static_cast<double>(seconds.count() - static_cast<long long>(NSTimeIntervalSince1970)) +
        static_cast<double>(nanos.count()) / 1e9);
}

std::shared_ptr<NSDate> NSDate::dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) {
    return std::make_shared<NSDate>(seconds);
}

std::shared_ptr<NSDate> NSDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds) {
    // Moves the origin: 978307200 becomes 0, and 0 becomes -978307200.
    return std::make_shared<NSDate>(seconds - NSTimeIntervalSince1970);
}
