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

// Within `tolerance`, or, with `useShortcut`, a grey or near-black pair whose colours rebuilt
// from hue, saturation and value contrast (first against second) by at most
// kSameColorContrastLimit.
inline bool isClose(const HSVColor& a, const HSVColor& b, double tolerance, bool useShortcut) {
    if (useShortcut && isGreyOrNearBlackPair(a, b)) {
        const TRColor colorA = TRColor::CreateFromHSVDoubles(a.hue, a.saturation, a.value);
        const TRColor colorB = TRColor::CreateFromHSVDoubles(b.hue, b.saturation, b.value);
        if (colorA.GetContrastWithColor(colorB) <= kSameColorContrastLimit) return true;
    }
    return isWithinTolerance(a, b, tolerance);
}

// isClose with the close-enough tolerance and the shortcut.
inline bool isCloseEnough(const HSVColor& a, const HSVColor& b) {
    return isClose(a, b, kCloseEnoughTolerance, true);
}

} // namespace zvcolor
