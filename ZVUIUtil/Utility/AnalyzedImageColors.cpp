/*
 * Picks row highlight and text colours from the record's flags and secondary text colour, with
 * fixed colours while it is invalid.
 */
#include <ZVUIUtil/Utility/AnalyzedImageColors.h>

namespace {

constexpr double kStrongSelectionAlpha = 0.25;
// Widened from float, so slightly above the double 0.15.
constexpr double kWeakSelectionAlpha = static_cast<double>(0.15f);
constexpr double kDimmingFactor = 0.5;

} // namespace

AnalyzedImageColors::AnalyzedImageColors()
    : borderMarginPercentage(0), isValid(false), isBackgroundLight(false),
      isTextPrimaryLight(false), isTextSecondaryLight(false), hasBorderMargin(false) {}

TRColor AnalyzedImageColors::GetSelectionColorForState(bool first, bool second) const {
    if (!isValid) return TRColor::kDarkGray;
    if (first && second) return textSecondaryColor;
    const double gray = isBackgroundLight ? 0.0 : 1.0;
    // Here second has no effect: alone it gives the same weak highlight as neither flag.
    return TRColor(gray, gray, gray, first ? kStrongSelectionAlpha : kWeakSelectionAlpha);
}

TRColor AnalyzedImageColors::GetSelectedRowTextColorForState(bool first, bool second) const {
    if (!isValid) return TRColor::kWhite;
    if (first && second) {
        // The highlight is textSecondaryColor itself here, so its luminance decides, not
        // isBackgroundLight.
        return IsLightLuminance(textSecondaryColor.GetLuminance()) ? TRColor::kBlack
                                                                   : TRColor::kWhite;
    }
    return isBackgroundLight ? TRColor::kBlack : TRColor::kWhite;
}

TRColor AnalyzedImageColors::GetDimmedTextColorForColor(TRColor color) {
    // Changes the by-value copy only; alpha 0.8 becomes 0.4.
    color.alpha = color.alpha * kDimmingFactor;
    return color;
}
