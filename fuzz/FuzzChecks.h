#pragma once

#include <ZVUIUtil/Utility/AnalyzedImageColors.h>
#include <ZVUIUtil/Utility/TRColor.h>

#include <cmath>
#include <cstdlib>

// A broken promise aborts, which the fuzzer reports as a crash with its input.
inline void check(bool condition) {
    if (!condition) std::abort();
}

inline void checkColor(const TRColor& color) {
    for (double component : {color.red, color.green, color.blue, color.alpha})
        check(std::isfinite(component));
}

// What a successful analysis promises: a valid record of finite colours whose flags describe
// them, and two text colours on the other side of the light threshold from the background.
inline void checkRecord(const AnalyzedImageColors& colors) {
    check(colors.isValid);
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields)
        checkColor(colors.*field.color);
    check(colors.isBackgroundLight == IsLightLuminance(colors.backgroundColor.GetLuminance()));
    check(colors.isTextPrimaryLight == IsLightLuminance(colors.textPrimaryColor.GetLuminance()));
    check(colors.isTextSecondaryLight ==
          IsLightLuminance(colors.textSecondaryColor.GetLuminance()));
    check(colors.isTextPrimaryLight != colors.isBackgroundLight);
    check(colors.isTextSecondaryLight != colors.isBackgroundLight);
    check(colors.textPrimaryColor.GetContrastWithColor(colors.backgroundColor) >=
          colors.textSecondaryColor.GetContrastWithColor(colors.backgroundColor));
    check(colors.borderMarginPercentage == 0 && !colors.hasBorderMargin);
}
