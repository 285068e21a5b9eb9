/*
 * Chooses the primary and secondary text colours for an image from its ranked dominant colours and
 * its background. Colours that already contrast are preferred, then the most contrasting ones
 * pushed further from the background, and finally white or black. Passing the contrast test takes
 * both a sufficient ratio and opposite sides of the light/dark threshold. The background colour
 * must be set before the choice is made, and the two results are ordered so that the primary
 * contrasts at least as much.
 */
#include <ZVUIUtil/Utility/ColorConstantsInternal.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

namespace {

bool contrastsAtLeast(const TRColor& a, const TRColor& b, double least) {
    const bool aLight = IsLightColor(a);
    const bool bLight = IsLightColor(b);
    // Two light or two dark colours fail whatever their ratio.
    if (aLight == bLight) return false;
    return a.GetContrastWithColor(b) >= least;
}

// White on a dark background, black on a light one; tinted toward the background unless the
// image offered no colour at all.
TRColor fallbackTextColor(bool darkBackground, size_t colorCount, double tint,
                          const TRColor& background) {
    const TRColor base = darkBackground ? TRColor::kWhite : TRColor::kBlack;
    if (colorCount == 0) return base;
    return base.CreateBlendedColorWithFraction(tint, background);
}

} // namespace

bool IsLightColor(const TRColor& color) {
    return IsLightLuminance(color.GetLuminance());
}

bool contrastsWithColor(TRColor a, TRColor b) {
    return contrastsAtLeast(a, b, zvcolor::kStrongContrast);
}

bool contrastsEnoughWithColor(TRColor a, TRColor b) {
    return contrastsAtLeast(a, b, zvcolor::kEnoughContrast);
}

// A factor below 1 moves the HSV value away from the background, keeping hue and saturation. With
// value 0.6 and factor 0.5, a dark background gives 1 - 0.4 × 0.5 = 0.8 and a light one gives 0.3.
// A value already at 1 cannot rise further.
TRColor ImageAnalyzer::EnhanceContrastWithColor(TRColor color, TRColor background, double factor) {
    const TRHSVColor hsv = color.GetHSVColor();
    double value = hsv.value;
    if (!IsLightColor(background))
        value = 1.0 - (1.0 - value) * factor;
    else
        value = value * factor;
    TRColor result = TRColor::CreateFromHSVDoubles(hsv.hue, hsv.saturation, value);
    // The HSV conversion returns an opaque colour, so the original alpha is put back.
    result.alpha = color.alpha;
    return result;
}

void ImageAnalyzer::PickTextColors() {
    const std::vector<TRColor>& colors = DominantColors();
    const size_t n = colors.size();
    const TRColor background = backgroundColor;
    bool primaryFound = false;
    bool secondaryFound = false;

    // With fewer than two colours nothing is searched and both texts take the fallback below.
    if (n >= 2) {
        // Both ranks start at entry 1, which needs the two entries checked above, and they can end
        // up naming the same colour.
        size_t best = 1;
        size_t secondBest = 1;
        double bestContrast = colors[1].GetContrastWithColor(background);
        double secondBestContrast = bestContrast;
        // Starting at n leaves the secondary search empty unless a primary is found.
        size_t secondaryStart = n;
        // contrastsWithColor(entry i, background) and the ranking's contrast from one luminance
        // and one contrast per entry: the same values those calls compute.
        const bool backgroundLight = IsLightColor(background);
        const double backgroundLuminance = background.GetLuminance();
        for (size_t i = 0; i < n; ++i) {
            const bool light = IsLightColor(colors[i]);
            const double contrast = colors[i].GetContrastWithLuminance(backgroundLuminance);
            // Entries run from heaviest to lightest, so the first match is the heaviest colour
            // that contrasts strongly. The loop continues afterwards because the ranking needs
            // every entry.
            if (!primaryFound && light != backgroundLight && contrast >= zvcolor::kStrongContrast) {
                textPrimaryColor =
                    EnhanceContrastWithColor(colors[i], background, zvcolor::kFinalPush);
                primaryFound = true;
                secondaryStart = i + 1;
            }
            // The second-best contrast never exceeds the best, so this one test also admits a new
            // best. With contrasts 3, 5 and 7, the last entry becomes best and the 5 moves down to
            // second.
            if (contrast > secondBestContrast) {
                if (contrast > bestContrast) {
                    secondBest = best;
                    secondBestContrast = bestContrast;
                    best = i;
                    bestContrast = contrast;
                } else {
                    secondBest = i;
                    secondBestContrast = contrast;
                }
            }
        }
        // Only colours after the primary are tried, so the secondary never reuses its entry here.
        for (size_t j = secondaryStart; j < n; ++j) {
            if (contrastsEnoughWithColor(colors[j], background)) {
                textSecondaryColor =
                    EnhanceContrastWithColor(colors[j], background, zvcolor::kFinalPush);
                secondaryFound = true;
                break;
            }
        }
        // A text colour not found yet: the candidate pushed hard, kept when it then contrasts
        // enough, and pushed as every text colour from the image is.
        const auto fallBack = [&](const TRColor& candidate, TRColor& text, bool& found) {
            if (found) return;
            const TRColor pushed =
                EnhanceContrastWithColor(candidate, background, zvcolor::kFirstPush);
            // On failure the text is left unset and its flag false, which leads to the white or
            // black fallback.
            if (!contrastsEnoughWithColor(pushed, background)) return;
            text = EnhanceContrastWithColor(pushed, background, zvcolor::kFinalPush);
            found = true;
        };
        fallBack(colors[best], textPrimaryColor, primaryFound);
        fallBack(colors[secondBest], textSecondaryColor, secondaryFound);
    }

    const bool darkBackground = !IsLightColor(background);
    // Text must be light on a dark background and dark on a light one, checked again on the final
    // pushed colour.
    const bool primaryOK = primaryFound && IsLightColor(textPrimaryColor) == darkBackground;
    const bool secondaryOK = secondaryFound && IsLightColor(textSecondaryColor) == darkBackground;
    if (!primaryOK)
        textPrimaryColor = fallbackTextColor(darkBackground, n, zvcolor::kPrimaryTint, background);
    if (!secondaryOK)
        textSecondaryColor =
            fallbackTextColor(darkBackground, n, zvcolor::kSecondaryTint, background);

    // The searches do not compare the two results, so the secondary can come out stronger; equal
    // contrasts stay in place.
    if (textSecondaryColor.GetContrastWithColor(background) >
        textPrimaryColor.GetContrastWithColor(background))
        std::swap(textPrimaryColor, textSecondaryColor);
}
