#pragma once

#include <cstddef>

// The constants of the colour model and the analysis engine, each defined once. A value written
// `static_cast<double>(x.f)` is the single-precision value nearest to x widened to double, and is
// used in double arithmetic: the difference from the double x decides results at the thresholds.
// Constants that share a value but not a meaning stay separate names.
namespace zvcolor {

// Relative luminance (WCAG 2.0): a component at most kLinearThreshold is divided by
// kLinearDivisor, a larger one becomes ((c + kGammaOffset) / kGammaDivisor) ^ kGammaExponent;
// the linear components are weighted and summed red, green, blue.
inline constexpr double kLinearThreshold = static_cast<double>(0.03928f);
inline constexpr double kLinearDivisor = static_cast<double>(12.92f);
inline constexpr double kGammaOffset = static_cast<double>(0.055f);
inline constexpr double kGammaDivisor = static_cast<double>(1.055f);
inline constexpr double kGammaExponent = 2.4;
inline constexpr double kRedWeight = static_cast<double>(0.2126f);
inline constexpr double kGreenWeight = static_cast<double>(0.7152f);
inline constexpr double kBlueWeight = static_cast<double>(0.0722f);

// Contrast ratio: (lighter + kContrastOffset) / (darker + kContrastOffset).
inline constexpr double kContrastOffset = static_cast<double>(0.05f);

// Middle grey. A luminance at or above it is light, below it dark (IsLightLuminance, the one
// light/dark test); a mid-tone is a colour whose contrast with it is below kMidtoneContrastLimit,
// too close for either black or white text to stand out.
inline constexpr double kLightThreshold = static_cast<double>(0.18f);
inline constexpr double kMidtoneContrastLimit = static_cast<double>(1.3f);

// Closeness of two HSVColor records with the shortcut: two greys (saturation below
// kGreySaturationLimit) or two near-blacks (luminance below kNearBlackLuminanceLimit), whose hue
// means nothing, are close when they contrast by at most kSameColorContrastLimit.
inline constexpr double kGreySaturationLimit = static_cast<double>(0.05f);
inline constexpr double kNearBlackLuminanceLimit = static_cast<double>(0.015f);
inline constexpr double kSameColorContrastLimit = static_cast<double>(1.66f);
// The tolerance of isCloseEnoughToColor, which also merges the dominant colours.
inline constexpr double kCloseEnoughTolerance = static_cast<double>(0.07f);

// Colour maps: grid points within kEdgeMargin (a fifth of the 20-point side) of the left edge or
// of a top corner weigh kEdgeWeightScale x (kEdgeMargin - distance), at least 1.
inline constexpr double kEdgeMargin = 20.0 * static_cast<double>(0.2f);
inline constexpr double kEdgeWeightScale = 0.75;

// Quantisation: the tolerance within which a free pixel joins a seed's bucket.
inline constexpr double kQuantizeTolerance = static_cast<double>(0.08f);

// Background pick: a mid-tone is exchanged for a dominant colour from index 1 to
// kLastBackgroundCandidate whose weight, divided into the heaviest's, lies strictly between the
// two ratio bounds; a mid-tone that remains in dark artwork, or dark itself, is darkened by the
// two factors.
inline constexpr double kLowerWeightRatio = 0.9;
inline constexpr double kUpperWeightRatio = 1.112;
inline constexpr std::size_t kLastBackgroundCandidate = 2;
inline constexpr double kDarkenSaturationFactor = static_cast<double>(1.1f);
inline constexpr double kDarkenValueFactor = static_cast<double>(0.8f);

// Text pick: a dominant colour of opposite lightness becomes the primary at kStrongContrast and
// the secondary at kEnoughContrast. A pushed value is 1 - (1 - v) x factor on a dark background,
// v x factor on a light one: kFinalPush for every text colour taken from the image, kFirstPush
// first for a fallback candidate. A white or black fallback moves kPrimaryTint (primary) or
// kSecondaryTint (secondary) of the way toward the background.
inline constexpr double kStrongContrast = static_cast<double>(4.6f);
inline constexpr double kEnoughContrast = static_cast<double>(3.1f);
inline constexpr double kFirstPush = static_cast<double>(0.2f);
inline constexpr double kFinalPush = static_cast<double>(0.45f);
inline constexpr double kPrimaryTint = static_cast<double>(0.05f);
inline constexpr double kSecondaryTint = static_cast<double>(0.1f);

// Post analysis: an alternate text colour moves kAlternateFraction toward the background; a
// shadow's fraction is 1 - (1 + |dL| x -2 x kShadowGain); a desaturated text colour keeps
// kDesaturationFactor of its saturation.
inline constexpr double kAlternateFraction = static_cast<double>(0.2f);
inline constexpr double kShadowGain = 1.0 - static_cast<double>(0.4f);
inline constexpr double kDesaturationFactor = static_cast<double>(0.8f);

} // namespace zvcolor
