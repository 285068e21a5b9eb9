#pragma once

#include <ZVUIUtil/Utility/TRColor.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

// Hue, saturation and value (as in TRHSVColor) with the colour's relative luminance, the record
// the analysis engine compares colours by.
struct ZVUIUTIL_EXPORT HSVColor {
    double hue = 0;
    double saturation = 0;
    double value = 0;
    double luminance = 0;

    // Fills this record from `color`: its HSV components and its luminance.
    void FromTRColor(TRColor color);
};

// Saturation, value and (wrapped) hue each within `tolerance`, with no bounds on the tolerance.
// With `useShortcut`, two greys (saturation below 0.05f) or two near-blacks (luminance below
// 0.015f) whose reconstructed colours contrast by at most 1.66f count as close at once.
// `unused` takes no part in the test.
ZVUIUTIL_EXPORT bool isCloseToColor(HSVColor a, HSVColor b, double tolerance, double unused,
                                    bool useShortcut);

// isCloseToColor with tolerance 0.07 (single precision) and the shortcut.
ZVUIUTIL_EXPORT bool isCloseEnoughToColor(HSVColor a, HSVColor b);
