#include <ZVUIUtil/Utility/ImageAnalyzer.h>

namespace {

constexpr double kMiddleGreyLuminance = static_cast<double>(0.18f);
constexpr double kMidtoneContrastLimit = static_cast<double>(1.3f);
constexpr double kLowerWeightRatio = 0.9;
constexpr double kUpperWeightRatio = 1.112;
constexpr size_t kLastCandidate = 2;
constexpr double kDarkenSaturationFactor = static_cast<double>(1.1f);
constexpr double kDarkenValueFactor = static_cast<double>(0.8f);

double midtoneContrast(const TRColor& color) {
    return color.GetContrastWithLuminance(kMiddleGreyLuminance);
}

} // namespace

void ImageAnalyzer::PickBackgroundColor() {
    const double artworkLuminance = averageLuminance;
    const std::vector<TRColor>& colors = DominantColors();
    // Only outside the pipeline, before quantisation, is the list empty; the colour stays.
    if (colors.empty()) return;
    backgroundColor = colors.front();

    if (midtoneContrast(backgroundColor) < kMidtoneContrastLimit) {
        double best = midtoneContrast(backgroundColor);
        if (colors.size() >= 2) {
            for (size_t k = 1; k <= kLastCandidate && k < colors.size(); ++k) {
                if (!(dominantColorWeights[k] > 0)) break;
                const double ratio = dominantColorWeights[0] / dominantColorWeights[k];
                if (!(kLowerWeightRatio < ratio && ratio < kUpperWeightRatio)) break;
                const double contrast = midtoneContrast(colors[k]);
                if (contrast > best) {
                    backgroundColor = colors[k];
                    best = contrast;
                }
            }
        }
    }

    if (midtoneContrast(backgroundColor) < kMidtoneContrastLimit) {
        TRHSVColor hsv = backgroundColor.GetHSVColor();
        if (artworkLuminance < kMiddleGreyLuminance ||
            backgroundColor.GetLuminance() < kMiddleGreyLuminance) {
            hsv.saturation = hsv.saturation * kDarkenSaturationFactor;
            hsv.value = hsv.value * kDarkenValueFactor;
        }
        backgroundColor = TRColor::CreateFromHSVColor(hsv);
    }
}
