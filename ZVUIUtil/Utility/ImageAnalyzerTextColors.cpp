#include <ZVUIUtil/Utility/ImageAnalyzer.h>

namespace {

constexpr double kStrongContrast = static_cast<double>(4.6f);
constexpr double kEnoughContrast = static_cast<double>(3.1f);
constexpr double kLightThreshold = static_cast<double>(0.18f);
constexpr double kFirstPush = static_cast<double>(0.2f);
constexpr double kFinalPush = static_cast<double>(0.45f);
constexpr double kPrimaryTint = static_cast<double>(0.05f);
constexpr double kSecondaryTint = static_cast<double>(0.1f);
constexpr double kMidtoneContrastLimit = static_cast<double>(1.3f);

bool contrastsAtLeast(const TRColor& a, const TRColor& b, double least) {
    const bool aLight = IsLightLuminance(a.GetLuminance());
    const bool bLight = IsLightLuminance(b.GetLuminance());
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

bool colorIsCloseToMidtone(TRColor color) {
    return color.GetContrastWithLuminance(kLightThreshold) < kMidtoneContrastLimit;
}

bool IsLightColor(const TRColor& color) {
    return IsLightLuminance(color.GetLuminance());
}

bool contrastsWithColor(TRColor a, TRColor b) {
    return contrastsAtLeast(a, b, kStrongContrast);
}

bool contrastsEnoughWithColor(TRColor a, TRColor b) {
    return contrastsAtLeast(a, b, kEnoughContrast);
}

TRColor ImageAnalyzer::EnhanceContrastWithColor(TRColor color, TRColor background, double factor) {
    const TRHSVColor hsv = color.GetHSVColor();
    double value = hsv.value;
    if (!IsLightLuminance(background.GetLuminance()))
        value = 1.0 - (1.0 - value) * factor;
    else
        value = value * factor;
    TRColor result = TRColor::CreateFromHSVDoubles(hsv.hue, hsv.saturation, value);
    result.alpha = color.alpha;
    return result;
}

void ImageAnalyzer::PickTextColors() {
    const std::vector<TRColor>& colors = DominantColors();
    const size_t n = colors.size();
    const TRColor background = backgroundColor;
    bool primaryFound = false;
    bool secondaryFound = false;

    if (n >= 2) {
        size_t best = 1;
        size_t secondBest = 1;
        double bestContrast = colors[1].GetContrastWithColor(background);
        double secondBestContrast = bestContrast;
        size_t secondaryStart = n;
        // contrastsWithColor(entry i, background) and the ranking's contrast from one luminance
        // and one contrast per entry: the same values those calls compute.
        const bool backgroundLight = IsLightLuminance(background.GetLuminance());
        const double backgroundLuminance = background.GetLuminance();
        for (size_t i = 0; i < n; ++i) {
            const bool light = IsLightLuminance(colors[i].GetLuminance());
            const double contrast = colors[i].GetContrastWithLuminance(backgroundLuminance);
            if (!primaryFound && light != backgroundLight && contrast >= kStrongContrast) {
                textPrimaryColor = EnhanceContrastWithColor(colors[i], background, kFinalPush);
                primaryFound = true;
                secondaryStart = i + 1;
            }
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
        for (size_t j = secondaryStart; j < n; ++j) {
            if (contrastsEnoughWithColor(colors[j], background)) {
                textSecondaryColor = EnhanceContrastWithColor(colors[j], background, kFinalPush);
                secondaryFound = true;
                break;
            }
        }
        if (!primaryFound) {
            const TRColor pushed = EnhanceContrastWithColor(colors[best], background, kFirstPush);
            if (contrastsEnoughWithColor(pushed, background)) {
                textPrimaryColor = EnhanceContrastWithColor(pushed, background, kFinalPush);
                primaryFound = true;
            }
        }
        if (!secondaryFound) {
            const TRColor pushed =
                EnhanceContrastWithColor(colors[secondBest], background, kFirstPush);
            if (contrastsEnoughWithColor(pushed, background)) {
                textSecondaryColor = EnhanceContrastWithColor(pushed, background, kFinalPush);
                secondaryFound = true;
            }
        }
    }

    const bool darkBackground = !IsLightLuminance(background.GetLuminance());
    const bool primaryOK =
        primaryFound && IsLightLuminance(textPrimaryColor.GetLuminance()) == darkBackground;
    const bool secondaryOK =
        secondaryFound && IsLightLuminance(textSecondaryColor.GetLuminance()) == darkBackground;
    if (!primaryOK)
        textPrimaryColor = fallbackTextColor(darkBackground, n, kPrimaryTint, background);
    if (!secondaryOK)
        textSecondaryColor = fallbackTextColor(darkBackground, n, kSecondaryTint, background);

    if (textSecondaryColor.GetContrastWithColor(background) >
        textPrimaryColor.GetContrastWithColor(background))
        std::swap(textPrimaryColor, textSecondaryColor);
}
