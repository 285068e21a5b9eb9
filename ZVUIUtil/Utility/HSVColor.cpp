#include <ZVUIUtil/Utility/HSVColor.h>

#include <cmath>

namespace {

constexpr double kGreySaturationLimit = static_cast<double>(0.05f);
constexpr double kNearBlackLuminanceLimit = static_cast<double>(0.015f);
constexpr double kSameColorContrastLimit = static_cast<double>(1.66f);
constexpr double kCloseEnoughTolerance = static_cast<double>(0.07f);

} // namespace

void HSVColor::FromTRColor(TRColor color) {
    const TRHSVColor hsv = color.GetHSVColor();
    hue = hsv.hue;
    saturation = hsv.saturation;
    value = hsv.value;
    luminance = color.GetLuminance();
}

bool isCloseToColor(HSVColor a, HSVColor b, double tolerance, double /*unused*/, bool useShortcut) {
    if (useShortcut) {
        const bool greys =
            a.saturation < kGreySaturationLimit && b.saturation < kGreySaturationLimit;
        const bool nearBlacks =
            a.luminance < kNearBlackLuminanceLimit && b.luminance < kNearBlackLuminanceLimit;
        if (greys || nearBlacks) {
            const TRColor ca = TRColor::CreateFromHSVDoubles(a.hue, a.saturation, a.value);
            const TRColor cb = TRColor::CreateFromHSVDoubles(b.hue, b.saturation, b.value);
            if (ca.GetContrastWithColor(cb) <= kSameColorContrastLimit) return true;
        }
    }
    if (std::fabs(a.saturation - b.saturation) > tolerance) return false;
    if (std::fabs(a.value - b.value) > tolerance) return false;
    if (std::fabs(a.hue - b.hue) <= tolerance) return true;
    if (a.hue < tolerance) a.hue += 1;
    if (b.hue < tolerance) b.hue += 1;
    return std::fabs(a.hue - b.hue) <= tolerance;
}

bool isCloseEnoughToColor(HSVColor a, HSVColor b) {
    return isCloseToColor(a, b, kCloseEnoughTolerance, 0, true);
}
