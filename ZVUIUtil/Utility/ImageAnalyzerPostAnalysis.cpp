#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <cmath>

namespace {

constexpr double kAlternateFraction = static_cast<double>(0.2f);
constexpr double kShadowGain = 1.0 - static_cast<double>(0.4f);
constexpr double kLightThreshold = static_cast<double>(0.18f);
constexpr double kDesaturationFactor = static_cast<double>(0.8f);

} // namespace

TRColor ImageAnalyzer::CalculateAlternateTextColorForColor(const TRColor& color) {
    return color.CreateBlendedColorWithFraction(kAlternateFraction, backgroundColor);
}

TRColor ImageAnalyzer::CalculateOneShadowColor(const TRColor& color, const TRColor& background) {
    const double backgroundLuminance = background.GetLuminance();
    const TRColor base =
        color.GetLuminance() < backgroundLuminance ? TRColor::kWhite : TRColor::kBlack;
    double t = std::fabs(base.GetLuminance() - backgroundLuminance);
    t = t * -2.0;
    t = t * kShadowGain;
    t = t + 1.0;
    return base.CreateBlendedColorWithFraction(1.0 - t, background);
}

ColorLuminanceType ImageAnalyzer::GetColorLuminanceTypeOfColor(TRColor color) {
    return color.GetLuminance() < kLightThreshold ? kColorLuminanceTypeDark
                                                  : kColorLuminanceTypeLight;
}

TRColor ImageAnalyzer::MakeDesaturatedTextColorFor(TRColor color) {
    TRHSVColor hsv = color.GetHSVColor();
    hsv.saturation = hsv.saturation * kDesaturationFactor;
    return TRColor::CreateFromHSVColor(hsv);
}

void ImageAnalyzer::DoPostImageAnalysis() {
    textPrimaryAlternateColor =
        textPrimaryColor.CreateBlendedColorWithFraction(kAlternateFraction, backgroundColor);
    textSecondaryAlternateColor =
        textSecondaryColor.CreateBlendedColorWithFraction(kAlternateFraction, backgroundColor);
    textPrimaryShadowColor = CalculateOneShadowColor(textPrimaryColor, backgroundColor);
    textSecondaryShadowColor = CalculateOneShadowColor(textSecondaryColor, backgroundColor);
    textPrimaryAlternateShadowColor =
        CalculateOneShadowColor(textPrimaryAlternateColor, backgroundColor);
    textSecondaryAlternateShadowColor =
        CalculateOneShadowColor(textSecondaryAlternateColor, backgroundColor);
}
