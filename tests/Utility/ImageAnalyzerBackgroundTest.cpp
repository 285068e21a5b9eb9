/*
 * Checks how ImageAnalyzer picks a background from the dominant colours. Each case fills the
 * colour list, its parallel weights and the average luminance by hand, calls PickBackgroundColor
 * and reads backgroundColor. The table covers two stages: choosing among the heaviest colours,
 * then keeping or darkening a mid-tone. The checks after the loop confirm that the fixture colours
 * lie where the table needs them.
 */
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Widening 0.8f gives about 0.800000012, not the double 0.8, so the expected values have to use
// this same factor.
const double kValueFactor = static_cast<double>(0.8f);

TRColor grey(double v) {
    return TRColor(v, v, v, 1.0);
}

// The colour rebuilt from its own hue, saturation and value.
TRColor roundTrip(const TRColor& c) {
    return TRColor::CreateFromHSVColor(c.GetHSVColor());
}

// Raises saturation by a tenth and lowers value by a fifth. A grey has saturation 0, so only its
// value moves: 0.5 becomes about 0.4.
TRColor darkened(const TRColor& c) {
    TRHSVColor hsv = c.GetHSVColor();
    return TRColor::CreateFromHSVDoubles(hsv.hue, hsv.saturation * static_cast<double>(1.1f),
                                         hsv.value * kValueFactor);
}

TEST(ImageAnalyzerBackground, PicksTheHeaviestAndMovesOffMidtones) {
    const TRColor lightGrey = grey(0.58); // luminance about 0.3, not a mid-tone
    const TRColor midLight = grey(0.5);   // luminance about 0.21, a light mid-tone
    const TRColor midDark = grey(0.45);   // luminance about 0.17, a dark mid-tone
    const TRColor pale = grey(0.7);
    const TRColor deep = grey(0.1);
    // Luminance is about 0.216. A tenth more saturation would be 1.045, which brings the clamp to
    // 1 into play.
    const TRColor saturatedMid = TRColor::CreateFromHSVDoubles(0, 0.95, 1);
    struct Case {
        const char* name;
        std::vector<TRColor> colors;
        std::vector<double> weights;
        double averageLuminance;
        TRColor expected;
    };
    // The weight ratio limits the search: 100 / 95 is about 1.05 and passes, while 100 / 89 is
    // about 1.12 and exceeds 1.112. In these cases a chosen mid-tone keeps its shade only when
    // both it and the artwork are light.
    const Case cases[] = {
        {"not a mid-tone stays", {lightGrey, pale, deep}, {100, 99, 98}, 0.01, lightGrey},
        {"light mid-tone in light artwork", {midLight}, {100}, 0.5, roundTrip(midLight)},
        {"light mid-tone in dark artwork", {midLight}, {100}, 0.1, grey(0.5 * kValueFactor)},
        {"dark mid-tone in light artwork", {midDark}, {100}, 0.9, grey(0.45 * kValueFactor)},
        {"artwork luminance not a number counts as dark",
         {midLight},
         {100},
         std::numeric_limits<double>::quiet_NaN(),
         grey(0.5 * kValueFactor)},
        {"close second weight wins", {midLight, pale}, {100, 95}, 0.5, pale},
        {"second too light: search stops", {midLight, pale}, {100, 89}, 0.5, roundTrip(midLight)},
        {"third not examined after a failed second",
         {midLight, grey(0.52), pale},
         {100, 89, 89},
         0.5,
         roundTrip(midLight)},
        {"third examined after a passing second",
         {midLight, grey(0.52), pale},
         {100, 99, 98},
         0.5,
         pale},
        {"fourth never examined",
         {midLight, midLight, midLight, pale},
         {100, 100, 100, 100},
         0.5,
         roundTrip(midLight)},
        {"equal contrast keeps the earlier", {midLight, pale, pale}, {100, 99, 99}, 0.5, pale},
        {"ratio bound 1.112 is exclusive", {midLight, pale}, {1.112, 1}, 0.5, roundTrip(midLight)},
        {"zero weight stops", {midLight, pale}, {100, 0}, 0.5, roundTrip(midLight)},
        {"a better mid-tone is still darkened",
         {grey(0.47), midDark},
         {100, 100},
         0.5,
         darkened(midDark)},
        {"saturation is clamped",
         {saturatedMid},
         {100},
         0.1,
         TRColor::CreateFromHSVDoubles(saturatedMid.GetHSVColor().hue, 1,
                                       saturatedMid.GetHSVColor().value * kValueFactor)},
    };
    for (const Case& c : cases) {
        ImageAnalyzer analyzer;
        analyzer.dominantColors = c.colors;
        analyzer.dominantColorWeights = c.weights;
        analyzer.averageLuminance = c.averageLuminance;
        analyzer.PickBackgroundColor();
        EXPECT_EQ(analyzer.backgroundColor, c.expected) << c.name;
    }
    // The fixtures are what their names say.
    EXPECT_FALSE(colorIsCloseToMidtone(lightGrey));
    EXPECT_TRUE(colorIsCloseToMidtone(midLight) && IsLightColor(midLight));
    EXPECT_TRUE(colorIsCloseToMidtone(midDark) && !IsLightColor(midDark));
    EXPECT_TRUE(colorIsCloseToMidtone(saturatedMid));
    // Makes 0.45 the better of the two mid-tones, so the case that expects it darkened also shows
    // that the search moved on to it.
    EXPECT_LT(grey(0.47).GetContrastWithLuminance(0.18f), midDark.GetContrastWithLuminance(0.18f));
    EXPECT_EQ(grey(0.5 * kValueFactor), darkened(midLight));
}

} // namespace
