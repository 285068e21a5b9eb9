/*
 * Derives the alternate and shadow text colours from the text colours and background already held
 * by the analyzer, so those must be settled first. Each alternate is a text colour blended part of
 * the way toward the background. The shadows are then computed from the plain and the alternate
 * colours alike.
 */
#include <ZVUIUtil/Utility/ColorConstantsInternal.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <cmath>

TRColor ImageAnalyzer::CalculateAlternateTextColorForColor(const TRColor& color) {
    return color.CreateBlendedColorWithFraction(zvcolor::kAlternateFraction, backgroundColor);
}

// The base is white for text darker than the background, otherwise black, ties included. It is
// blended toward the background by 2 × kShadowGain × their luminance difference; a fraction of 1
// or more gives the background itself. Black text on white has base white and difference 0, so its
// shadow is white.
TRColor ImageAnalyzer::CalculateOneShadowColor(const TRColor& color, const TRColor& background) {
    const double backgroundLuminance = background.GetLuminance();
    const TRColor base =
        color.GetLuminance() < backgroundLuminance ? TRColor::kWhite : TRColor::kBlack;
    double t = std::fabs(base.GetLuminance() - backgroundLuminance);
    t = t * -2.0;
    t = t * zvcolor::kShadowGain;
    t = t + 1.0;
    return base.CreateBlendedColorWithFraction(1.0 - t, background);
}

ColorLuminanceType ImageAnalyzer::GetColorLuminanceTypeOfColor(TRColor color) {
    return IsLightColor(color) ? kColorLuminanceTypeLight : kColorLuminanceTypeDark;
}

// Hue and value survive, but the result is opaque whatever the input's alpha.
TRColor ImageAnalyzer::MakeDesaturatedTextColorFor(TRColor color) {
    TRHSVColor hsv = color.GetHSVColor();
    hsv.saturation = hsv.saturation * zvcolor::kDesaturationFactor;
    return TRColor::CreateFromHSVColor(hsv);
}

void ImageAnalyzer::DoPostImageAnalysis() {
    textPrimaryAlternateColor = textPrimaryColor.CreateBlendedColorWithFraction(
        zvcolor::kAlternateFraction, backgroundColor);
    textSecondaryAlternateColor = textSecondaryColor.CreateBlendedColorWithFraction(
        zvcolor::kAlternateFraction, backgroundColor);
    textPrimaryShadowColor = CalculateOneShadowColor(textPrimaryColor, backgroundColor);
    textSecondaryShadowColor = CalculateOneShadowColor(textSecondaryColor, backgroundColor);
    // Reads the alternates assigned above, so it must come after them.
    textPrimaryAlternateShadowColor =
        CalculateOneShadowColor(textPrimaryAlternateColor, backgroundColor);
    textSecondaryAlternateShadowColor =
        CalculateOneShadowColor(textSecondaryAlternateColor, backgroundColor);
}
