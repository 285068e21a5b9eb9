/*
 * Builds the record that colours are compared by, taking its luminance from the original colour
 * rather than from the HSV values, and forwards both exported closeness tests to the shared inline
 * versions.
 */
#include <ZVUIUtil/Utility/ColorClosenessInternal.h>
#include <ZVUIUtil/Utility/HSVColor.h>

void HSVColor::FromTRColor(TRColor color) {
    const TRHSVColor hsv = color.GetHSVColor();
    hue = hsv.hue;
    saturation = hsv.saturation;
    value = hsv.value;
    luminance = color.GetLuminance();
}

bool isCloseToColor(HSVColor a, HSVColor b, double tolerance, double /*unused*/, bool useShortcut) {
    return zvcolor::isClose(a, b, tolerance, useShortcut);
}

bool isCloseEnoughToColor(HSVColor a, HSVColor b) {
    return zvcolor::isCloseEnough(a, b);
}
