/*
 * Measures contrast between colours rounded to the bytes a page displays, and searches for a text
 * colour that reaches a wanted contrast. hexByte rounds a component and pageContrast compares two
 * colours so rounded. accessibleTextColor tests its candidates through pageContrast, so one it
 * accepts still passes once written as hex.
 */
#include <ZVUIService/AccessibleColors.h>

#include <algorithm>
#include <cmath>

namespace zvui {

int hexByte(double component) {
    if (!(component > 0)) return 0; // negative or NaN
    if (component >= 1) return 255;
    return static_cast<int>(std::lround(component * 255.0));
}

namespace {

double pageComponent(double component) {
    return static_cast<double>(hexByte(component)) / 255.0;
}

TRColor pageColor(const TRColor& color) {
    return TRColor(pageComponent(color.red), pageComponent(color.green), pageComponent(color.blue),
                   1.0);
}

} // namespace

double pageContrast(const TRColor& a, const TRColor& b) {
    return pageColor(a).GetContrastWithColor(pageColor(b));
}

TRColor accessibleTextColor(const TRColor& text, const TRColor& background, double minContrast) {
    if (pageContrast(text, background) >= minContrast) return text;
    const TRHSVColor hsv = text.GetHSVColor();
    // Equal luminance counts as lighter, so on a tie the value is raised first.
    const double away =
        pageColor(text).GetLuminance() < pageColor(background).GetLuminance() ? -1.0 : 1.0;
    const auto withValue = [&](double value) {
        TRColor moved = TRColor::CreateFromHSVColor({hsv.hue, hsv.saturation, value});
        moved.alpha = text.alpha;
        return moved;
    };
    const auto steps = static_cast<int>(std::ceil(1.0 / kAccessibleValueStep));
    for (int k = 1; k <= steps; ++k) {
        for (const double direction : {away, -away}) {
            const double value = hsv.value + direction * k * kAccessibleValueStep;
            // One direction runs out before the other, so skip rather than stop: from value 0.9,
            // step 26 up passes 1 while the steps down go on.
            if (value < 0.0 || value > 1.0) continue;
            const TRColor moved = withValue(value);
            if (pageContrast(moved, background) >= minContrast) return moved;
        }
    }
    const TRColor white(1, 1, 1, text.alpha), black(0, 0, 0, text.alpha);
    const double onWhite = pageContrast(white, background),
                 onBlack = pageContrast(black, background);
    // When both reach the contrast, white wins only if the search preferred lighter.
    if (onWhite >= minContrast && (onBlack < minContrast || away > 0)) return white;
    if (onBlack >= minContrast) return black;
    return onWhite >= onBlack ? white : black;
}

} // namespace zvui
