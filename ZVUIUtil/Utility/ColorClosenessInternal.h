#pragma once

#include <ZVUIUtil/Utility/ColorConstantsInternal.h>
#include <ZVUIUtil/Utility/HSVColor.h>
#include <ZVUIUtil/Utility/TRColor.h>

#include <cmath>

// The closeness tests of colours by hue, saturation and value, written once:
// TRColor::IsCloseToColor, isCloseToColor and isCloseEnoughToColor call them, and the quantiser and
// the dominant-colour merge have them inline for their hot loops.
namespace zvcolor {

// Saturation, value and (wrapped) hue each within `tolerance`; for HSVColor and TRHSVColor.
template <class HSVRecord>
inline bool isWithinTolerance(const HSVRecord& a, const HSVRecord& b, double tolerance) {
    if (std::fabs(a.saturation - b.saturation) > tolerance) return false;
    if (std::fabs(a.value - b.value) > tolerance) return false;
    double hueA = a.hue;
    double hueB = b.hue;
    if (std::fabs(hueA - hueB) <= tolerance) return true;
    if (hueA < tolerance) hueA += 1;
    if (hueB < tolerance) hueB += 1;
    return std::fabs(hueA - hueB) <= tolerance;
}

// Two greys or two near-blacks: a pair whose hue means nothing.
inline bool isGreyOrNearBlackPair(const HSVColor& a, const HSVColor& b) {
    const bool greys = a.saturation < kGreySaturationLimit && b.saturation < kGreySaturationLimit;
    const bool nearBlacks =
        a.luminance < kNearBlackLuminanceLimit && b.luminance < kNearBlackLuminanceLimit;
    return greys || nearBlacks;
}

// The contrast ratio of two relative luminances: the lighter offset over the darker offset.
inline double contrastOfLuminances(double la, double lb) {
    if (la > lb) return (la + kContrastOffset) / (lb + kContrastOffset);
    return (lb + kContrastOffset) / (la + kContrastOffset);
}

// The relative luminance of the colour rebuilt from a record's hue, saturation and value.
inline double rebuiltLuminance(const HSVColor& record) {
    return TRColor::CreateFromHSVDoubles(record.hue, record.saturation, record.value)
        .GetLuminance();
}

// isClose with the records' rebuilt luminances given, for a record compared many times: the
// luminances are made once instead of at each comparison, the same values.
inline bool isClose(const HSVColor& a, double rebuiltA, const HSVColor& b, double rebuiltB,
                    double tolerance, bool useShortcut) {
    if (useShortcut && isGreyOrNearBlackPair(a, b) &&
        contrastOfLuminances(rebuiltA, rebuiltB) <= kSameColorContrastLimit)
        return true;
    return isWithinTolerance(a, b, tolerance);
}

// Within `tolerance`, or, with `useShortcut`, a grey or near-black pair whose colours rebuilt
// from hue, saturation and value contrast (first against second) by at most
// kSameColorContrastLimit.
inline bool isClose(const HSVColor& a, const HSVColor& b, double tolerance, bool useShortcut) {
    if (useShortcut && isGreyOrNearBlackPair(a, b) &&
        contrastOfLuminances(rebuiltLuminance(a), rebuiltLuminance(b)) <= kSameColorContrastLimit)
        return true;
    return isWithinTolerance(a, b, tolerance);
}

// isClose with the close-enough tolerance and the shortcut.
inline bool isCloseEnough(const HSVColor& a, const HSVColor& b) {
    return isClose(a, b, kCloseEnoughTolerance, true);
}

// isCloseEnough with the records' rebuilt luminances given.
inline bool isCloseEnough(const HSVColor& a, double rebuiltA, const HSVColor& b, double rebuiltB) {
    return isClose(a, rebuiltA, b, rebuiltB, kCloseEnoughTolerance, true);
}

} // namespace zvcolor
