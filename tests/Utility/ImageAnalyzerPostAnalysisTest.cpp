/*
 * Checks the colours derived once the background and the two text colours are known.
 * DoPostImageAnalysis mixes each text colour with the background to get an alternate, then
 * computes a shadow for each of the four text colours, so the alternates must exist before their
 * shadows. Separate tests pin the shadow formula, the light or dark classification and the
 * desaturated text colour.
 */
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double kAlternate = static_cast<double>(0.2f);

TRColor grey(double v) {
    return TRColor(v, v, v, 1.0);
}

// The base is black when the text is at least as light as the background, otherwise white. The
// fraction comes to 1.2 times the luminance gap between base and background: for grey 0.5 the
// luminance is about 0.214, so the shadow goes 0.257 of the way from black to 0.5, about 0.13.
// Where base and background are the same, the gap is 0 and the shadow is that colour.
TEST(ImageAnalyzerPostAnalysis, ShadowExamples) {
    const TRColor mid = grey(0.5);
    const double midLuminance = mid.GetLuminance();
    struct Case {
        const char* name;
        TRColor text, background;
        TRColor base;
        double fraction; // of the way from the base toward the background
        double approxGrey;
    };
    // The fractions are spelled out step by step, since a shortened form could round differently.
    const Case cases[] = {
        {"white on grey 0.5", TRColor::kWhite, mid, TRColor::kBlack,
         1.0 - ((midLuminance * -2.0) * (1.0 - static_cast<double>(0.4f)) + 1.0), 0.13},
        {"black on grey 0.5", TRColor::kBlack, mid, TRColor::kWhite,
         1.0 - ((std::fabs(TRColor::kWhite.GetLuminance() - midLuminance) * -2.0) *
                    (1.0 - static_cast<double>(0.4f)) +
                1.0),
         0.53},
        {"white on black", TRColor::kWhite, TRColor::kBlack, TRColor::kBlack, 0, 0},
        {"black on white", TRColor::kBlack, TRColor::kWhite, TRColor::kWhite, 0, 1},
        {"equal luminance gets a black base", mid, mid, TRColor::kBlack,
         1.0 - ((midLuminance * -2.0) * 0.5999999940395355 + 1.0), 0.13},
    };
    ImageAnalyzer analyzer;
    for (const Case& c : cases) {
        const TRColor shadow = analyzer.CalculateOneShadowColor(c.text, c.background);
        EXPECT_EQ(shadow, c.base.CreateBlendedColorWithFraction(c.fraction, c.background))
            << c.name;
        // A plain number worked out apart from the formula, so a mistake repeated in the fractions
        // above would still be noticed. The colours are greys, so one channel is enough.
        EXPECT_NEAR(shadow.red, c.approxGrey, 0.01) << c.name;
    }
    EXPECT_EQ(analyzer.CalculateOneShadowColor(TRColor::kWhite, TRColor::kBlack), TRColor::kBlack);
    EXPECT_EQ(analyzer.CalculateOneShadowColor(TRColor::kBlack, TRColor::kWhite), TRColor::kWhite);
}

TEST(ImageAnalyzerPostAnalysis, DerivesSixColoursFromTheTextColours) {
    ImageAnalyzer analyzer;
    analyzer.backgroundColor = grey(0.5);
    analyzer.textPrimaryColor = TRColor::kWhite;
    analyzer.textSecondaryColor = TRColor(0.1, 0.2, 0.3, 1);
    analyzer.DoPostImageAnalysis();
    const TRColor bg = analyzer.backgroundColor;
    // One fifth background and four fifths text: 0.5 * 0.2 + 0.8 * 1 = 0.9. The next check uses
    // decimal 0.2 and allows for the roughly 1.5e-9 that widening 0.2f adds.
    EXPECT_EQ(analyzer.textPrimaryAlternateColor, grey(0.5 * kAlternate + (1 - kAlternate) * 1));
    EXPECT_NEAR(analyzer.textPrimaryAlternateColor.red, 1 - 0.2 * 0.5, 1e-8);
    EXPECT_EQ(analyzer.textPrimaryAlternateColor,
              analyzer.CalculateAlternateTextColorForColor(analyzer.textPrimaryColor));
    EXPECT_EQ(analyzer.textSecondaryAlternateColor,
              analyzer.CalculateAlternateTextColorForColor(analyzer.textSecondaryColor));
    EXPECT_EQ(analyzer.textPrimaryShadowColor,
              analyzer.CalculateOneShadowColor(analyzer.textPrimaryColor, bg));
    EXPECT_EQ(analyzer.textSecondaryShadowColor,
              analyzer.CalculateOneShadowColor(analyzer.textSecondaryColor, bg));
    EXPECT_EQ(analyzer.textPrimaryAlternateShadowColor,
              analyzer.CalculateOneShadowColor(analyzer.textPrimaryAlternateColor, bg));
    EXPECT_EQ(analyzer.textSecondaryAlternateShadowColor,
              analyzer.CalculateOneShadowColor(analyzer.textSecondaryAlternateColor, bg));
    // White text gets a black base and the dark secondary text a white one, so shadows stored in
    // each other's fields would fail the checks above.
    EXPECT_NE(analyzer.textPrimaryShadowColor, analyzer.textSecondaryShadowColor);

    // The alternate is computed from the current background, without another DoPostImageAnalysis:
    // black on white gives one fifth white.
    analyzer.backgroundColor = TRColor::kWhite;
    EXPECT_EQ(analyzer.CalculateAlternateTextColorForColor(TRColor::kBlack),
              grey(0.20000000298023224));
}

TEST(ImageAnalyzerPostAnalysis, SmallColourOperations) {
    ImageAnalyzer analyzer;
    EXPECT_EQ(analyzer.GetColorLuminanceTypeOfColor(TRColor::kBlack), kColorLuminanceTypeDark);
    EXPECT_EQ(analyzer.GetColorLuminanceTypeOfColor(TRColor::kWhite), kColorLuminanceTypeLight);
    // Neighbouring 8-bit greys, with luminances of about 0.181 and 0.178, must get different
    // results, which pins the cut-off between them.
    EXPECT_EQ(analyzer.GetColorLuminanceTypeOfColor(grey(118 / 255.0)), 0);
    EXPECT_EQ(analyzer.GetColorLuminanceTypeOfColor(grey(117 / 255.0)), 1);
    // The one light/dark test: a luminance that is not a number is dark, as IsLightColor says.
    const TRColor noLuminance(std::numeric_limits<double>::quiet_NaN(), 0, 0);
    EXPECT_TRUE(std::isnan(noLuminance.GetLuminance()));
    EXPECT_FALSE(IsLightColor(noLuminance));
    EXPECT_EQ(analyzer.GetColorLuminanceTypeOfColor(noLuminance), kColorLuminanceTypeDark);

    // Saturation is (0.8 - 0.2) / 0.8 = 0.75 and drops to about 0.6, while hue and value stay. The
    // input alpha of 0.5 is not carried over: the result is opaque.
    const TRColor color(0.8, 0.4, 0.2, 0.5);
    const TRColor desaturated = analyzer.MakeDesaturatedTextColorFor(color);
    const TRHSVColor hsv = color.GetHSVColor();
    EXPECT_EQ(desaturated, TRColor::CreateFromHSVDoubles(
                               hsv.hue, hsv.saturation * static_cast<double>(0.8f), hsv.value));
    EXPECT_EQ(desaturated.alpha, 1.0);
}

} // namespace
