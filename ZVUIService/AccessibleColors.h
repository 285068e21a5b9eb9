#pragma once

#include <ZVUIUtil/Utility/TRColor.h>

namespace zvui {

// A colour component as the byte of its hex value: clamped to 0..1 (NaN as 0), times 255, rounded
// to nearest. The one rounding of every hex value, swatch and page contrast.
int hexByte(double component);

// The contrast ratio of two colours as a page shows them: each as its 8-bit hex value (clamped,
// rounded to nearest; alpha not used).
double pageContrast(const TRColor& a, const TRColor& b);

// The step by which accessibleTextColor moves a colour's HSV value: one 8-bit level.
inline constexpr double kAccessibleValueStep = 1.0 / 255.0;

// A text colour that reaches `minContrast` against `background` as a page shows them: `text`
// itself when it already does; else `text` with its HSV value moved the least number of steps of
// kAccessibleValueStep (hue, saturation and alpha kept; the direction away from the background
// first when both reach it in as many steps); else, when no value does, white or black
// (whichever reaches it, else the one of higher contrast).
TRColor accessibleTextColor(const TRColor& text, const TRColor& background, double minContrast);

} // namespace zvui
