/*
 * Chooses the background from the ranked dominant colours, steering away from mid-tones. The
 * heaviest colour is the default; a near-equal rival may replace it, and a mid-tone that survives
 * may be darkened. The candidate loop depends on the colours and weights being parallel and sorted
 * heaviest first.
 */
#include <ZVUIUtil/Utility/ColorConstantsInternal.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

namespace {

double midtoneContrast(const TRColor& color) {
    return color.GetContrastWithLuminance(zvcolor::kLightThreshold);
}

} // namespace

bool colorIsCloseToMidtone(TRColor color) {
    return midtoneContrast(color) < zvcolor::kMidtoneContrastLimit;
}

void ImageAnalyzer::PickBackgroundColor() {
    const double artworkLuminance = averageLuminance;
    const std::vector<TRColor>& colors = DominantColors();
    // Only outside the pipeline, before quantisation, is the list empty; the colour stays.
    if (colors.empty()) return;
    backgroundColor = colors.front();

    if (colorIsCloseToMidtone(backgroundColor)) {
        double best = midtoneContrast(backgroundColor);
        if (colors.size() >= 2) {
            for (size_t k = 1; k <= zvcolor::kLastBackgroundCandidate && k < colors.size(); ++k) {
                // Keeps the division below from meeting a zero weight.
                if (!(dominantColorWeights[k] > 0)) break;
                const double ratio = dominantColorWeights[0] / dominantColorWeights[k];
                // Stopping is enough, as later colours weigh no more: with weights 100, 90 and 89,
                // 100 / 90 = 1.111 passes but 100 / 89 = 1.124 ends the search.
                if (!(zvcolor::kLowerWeightRatio < ratio && ratio < zvcolor::kUpperWeightRatio))
                    break;
                const double contrast = midtoneContrast(colors[k]);
                if (contrast > best) {
                    backgroundColor = colors[k];
                    best = contrast;
                }
            }
        }
    }

    // Tested again because the exchange may already have left the mid-tones.
    if (colorIsCloseToMidtone(backgroundColor)) {
        TRHSVColor hsv = backgroundColor.GetHSVColor();
        if (!IsLightLuminance(artworkLuminance) || !IsLightColor(backgroundColor)) {
            hsv.saturation = hsv.saturation * zvcolor::kDarkenSaturationFactor;
            hsv.value = hsv.value * zvcolor::kDarkenValueFactor;
        }
        // Runs even when neither factor applied, so a light mid-tone in light artwork also goes
        // through HSV and back.
        backgroundColor = TRColor::CreateFromHSVColor(hsv);
    }
}
