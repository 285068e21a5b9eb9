/*
 * Tests how the text colours are picked from a ranked colour list and a background, with no bitmap
 * involved. analyzerWith plants both in an analyzer, PickTextColors runs, and the two resulting
 * colours are compared with worked examples, with general rules, and with referencePick over 2000
 * generated lists. The last tests cover the helpers the pick rests on: the contrast push and the
 * light, contrast and midtone tests. Most comparisons are exact, so expected colours are built
 * with the same calls and the same widened float constants.
 */
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The share of the distance to the limit that remains after a push, so a smaller factor pushes
// harder. The float is widened because 0.45 written as a double has other low bits.
const double kFinalPush = static_cast<double>(0.45f);
const double kFirstPush = static_cast<double>(0.2f);

TRColor grey(double v) {
    return TRColor(v, v, v, 1.0);
}

// An analyzer whose dominant colours and background are given; an empty list stays empty.
std::unique_ptr<ImageAnalyzer> analyzerWith(std::vector<TRColor> colors, TRColor background) {
    auto analyzer = std::make_unique<ImageAnalyzer>();
    // The trailing parentheses value-initialise the arrays, so the maps exist with defined
    // contents even though no bitmap was read.
    analyzer->colorMap.reset(new HSVColor[ImageAnalyzer::kColorMapCount]());
    analyzer->weightMap.reset(new double[ImageAnalyzer::kGridCount]());
    // Sized before the next line moves colors away, after which its size could no longer be relied
    // on.
    analyzer->dominantColorWeights.assign(colors.size(), 1.0);
    analyzer->dominantColors = std::move(colors);
    analyzer->backgroundColor = background;
    return analyzer;
}

// The value pushed toward 1 on a dark background: 1 - (1 - v) x factor, hue and saturation kept.
TRColor pushedLighter(const TRColor& c, double factor) {
    const TRHSVColor hsv = c.GetHSVColor();
    // A value of 0.9 with factor 0.45 becomes 1 - 0.1 * 0.45 = 0.955. Alpha is not passed on, so
    // this suits the opaque colours it is used with here.
    return TRColor::CreateFromHSVDoubles(hsv.hue, hsv.saturation, 1.0 - (1.0 - hsv.value) * factor);
}

TEST(ImageAnalyzerTextColors, PickExamples) {
    const TRColor navy(0, 0, 0.3, 1);
    const TRColor gold(1, 0.8, 0.2, 1);
    const TRColor rose(0.9, 0.3, 0.3, 1);
    // Has the contrast of plain white but another alpha, which lets a test see which of two tied
    // entries was chosen.
    const TRColor translucentWhite(1, 1, 1, 0.5);
    struct Case {
        const char* name;
        std::vector<TRColor> colors;
        TRColor background;
        TRColor primary, secondary;
    };
    // Three cases traced. Navy, gold, rose: navy equals the background, gold is the first to
    // contrast, and the search goes on to rose. The close greys: both picks come from 0.3, whose
    // value goes to 1 - 0.7 * 0.2 = 0.86 and then to about 0.937. The exchange: 0.1 fails, 0.6
    // becomes primary with value 0.82, white becomes secondary, and the two are swapped because
    // white contrasts more.
    const Case cases[] = {
        {"no colours, dark background", {}, navy, TRColor::kWhite, TRColor::kWhite},
        {"no colours, light background", {}, TRColor::kWhite, TRColor::kBlack, TRColor::kBlack},
        {"one colour on navy",
         {navy},
         navy,
         TRColor::kWhite.CreateBlendedColorWithFraction(static_cast<double>(0.05f), navy),
         TRColor::kWhite.CreateBlendedColorWithFraction(static_cast<double>(0.1f), navy)},
        {"one colour on white",
         {TRColor::kWhite},
         TRColor::kWhite,
         TRColor::kBlack.CreateBlendedColorWithFraction(static_cast<double>(0.05f),
                                                        TRColor::kWhite),
         TRColor::kBlack.CreateBlendedColorWithFraction(static_cast<double>(0.1f),
                                                        TRColor::kWhite)},
        {"navy, gold, rose",
         {navy, gold, rose},
         navy,
         pushedLighter(gold, kFinalPush),
         pushedLighter(rose, kFinalPush)},
        {"white and black on white",
         {TRColor::kWhite, TRColor::kBlack},
         TRColor::kWhite,
         TRColor::kBlack,
         TRColor::kBlack},
        {"greys that never contrast enough",
         {grey(0.2), grey(0.3)},
         grey(0.25),
         pushedLighter(pushedLighter(grey(0.3), kFirstPush), kFinalPush),
         pushedLighter(pushedLighter(grey(0.3), kFirstPush), kFinalPush)},
        {"entry 0 is the primary, the secondary search starts at 1",
         {TRColor::kWhite, grey(0.7)},
         TRColor::kBlack,
         TRColor::kWhite,
         pushedLighter(grey(0.7), kFinalPush)},
        {"a better secondary is exchanged",
         {grey(0.1), grey(0.6), TRColor::kWhite},
         TRColor::kBlack,
         TRColor::kWhite,
         pushedLighter(grey(0.6), kFinalPush)},
        {"equal contrast keeps the order",
         {TRColor::kWhite, translucentWhite},
         TRColor::kBlack,
         TRColor::kWhite,
         translucentWhite},
        {"blue cannot be pushed light: tinted white",
         {TRColor::kBlue, TRColor(0, 0, 0.8, 1)},
         TRColor::kBlack,
         TRColor::kWhite.CreateBlendedColorWithFraction(static_cast<double>(0.05f),
                                                        TRColor::kBlack),
         TRColor::kWhite.CreateBlendedColorWithFraction(static_cast<double>(0.1f),
                                                        TRColor::kBlack)},
    };
    for (const Case& c : cases) {
        auto analyzer = analyzerWith(c.colors, c.background);
        analyzer->PickTextColors();
        EXPECT_EQ(analyzer->textPrimaryColor, c.primary) << c.name;
        EXPECT_EQ(analyzer->textSecondaryColor, c.secondary) << c.name;
        // The pick reads the background but must not change it.
        EXPECT_EQ(analyzer->backgroundColor, c.background) << c.name;
    }
    // The examples' colours come out as their round numbers say, to a few ulps.
    const TRColor gold2 = pushedLighter(gold, kFinalPush);
    // Gold already has value 1, so the push leaves it where it was; just the trip through HSV can
    // disturb the last bits.
    EXPECT_DOUBLE_EQ(gold2.red, 1);
    EXPECT_DOUBLE_EQ(gold2.green, 0.8);
    EXPECT_DOUBLE_EQ(gold2.blue, 0.2);
    EXPECT_DOUBLE_EQ(pushedLighter(rose, kFinalPush).red, 1.0 - 0.1 * kFinalPush);
    const TRColor tinted =
        TRColor::kWhite.CreateBlendedColorWithFraction(static_cast<double>(0.1f), navy);
    // Nine tenths white and one tenth navy: 0.9 + 0.1 * 0.3 = 0.93. The tolerance covers the
    // widened 0.1f, which is about 1.5e-9 above 0.1.
    EXPECT_NEAR(tinted.blue, 0.93, 1e-8);
    EXPECT_NEAR(tinted.red, 0.9, 1e-8);
}

TEST(ImageAnalyzerTextColors, TextEndsOppositeTheBackground) {
    // Every pair of a few colours as background and single list entry, and as a two-entry list.
    const std::vector<TRColor> palette = {
        TRColor::kBlack, TRColor::kWhite,  TRColor::kGray,
        grey(0.45),      grey(0.47),       TRColor::kRed,
        TRColor::kBlue,  TRColor::kYellow, TRColor(0.2, 0.5, 0.3, 1),
    };
    // Nine colours in three nested loops give 729 cases, among them equal entries and entries
    // equal to the background. The greys 0.45 and 0.47 lie on either side of the light threshold.
    for (const TRColor& background : palette) {
        for (const TRColor& a : palette) {
            for (const TRColor& b : palette) {
                auto analyzer = analyzerWith({a, b}, background);
                analyzer->PickTextColors();
                const bool dark = !IsLightColor(background);
                EXPECT_EQ(IsLightColor(analyzer->textPrimaryColor), dark);
                EXPECT_EQ(IsLightColor(analyzer->textSecondaryColor), dark);
                // Equality is allowed, since both picks can come from the same entry.
                EXPECT_GE(analyzer->textPrimaryColor.GetContrastWithColor(background),
                          analyzer->textSecondaryColor.GetContrastWithColor(background));
            }
        }
    }
}

// The pick written out literally with the exported tests, for comparison with the engine's.
std::pair<TRColor, TRColor> referencePick(const std::vector<TRColor>& colors,
                                          const TRColor& background) {
    // Serves only to call EnhanceContrastWithColor, which does not depend on an analysis.
    ImageAnalyzer pusher;
    const auto push = [&](const TRColor& c, double f) {
        return pusher.EnhanceContrastWithColor(c, background, f);
    };
    const size_t n = colors.size();
    TRColor primary, secondary;
    bool primaryFound = false, secondaryFound = false;
    // With fewer than two colours nothing is searched and both results come from the fallback,
    // even if the single colour would contrast well.
    if (n >= 2) {
        // Both ranks start at entry 1, and entry 0 has to beat it. Contrasts 3, 2, 5 run like
        // this: entry 0 becomes best with 1 second, then entry 2 becomes best with 0 second.
        size_t best = 1, secondBest = 1;
        double bestContrast = colors[1].GetContrastWithColor(background);
        double secondBestContrast = bestContrast;
        // Stays at n when no primary is found, which makes the secondary search below run over
        // nothing.
        size_t start = n;
        for (size_t i = 0; i < n; ++i) {
            // List order decides, not contrast: the first entry to pass wins even if a later one
            // contrasts more. The loop still runs on, because the ranking needs all entries.
            if (!primaryFound && contrastsWithColor(colors[i], background)) {
                primary = push(colors[i], kFinalPush);
                primaryFound = true;
                start = i + 1;
            }
            const double k = colors[i].GetContrastWithColor(background);
            // Strictly greater, so on a tie the entry ranked earlier keeps its place.
            if (k > secondBestContrast) {
                if (k > bestContrast) {
                    secondBest = best, secondBestContrast = bestContrast;
                    best = i, bestContrast = k;
                } else {
                    secondBest = i, secondBestContrast = k;
                }
            }
        }
        // Looks only behind the primary's entry and uses the weaker of the two contrast tests.
        for (size_t j = start; j < n && !secondaryFound; ++j) {
            if (contrastsEnoughWithColor(colors[j], background)) {
                secondary = push(colors[j], kFinalPush);
                secondaryFound = true;
            }
        }
        // Last chance for a list without a strong enough colour: the best entry is tried after a
        // first push and, if it passes, pushed again. Together the pushes leave 0.2 * 0.45 = 0.09
        // of the distance.
        if (!primaryFound && contrastsEnoughWithColor(push(colors[best], kFirstPush), background)) {
            primary = push(push(colors[best], kFirstPush), kFinalPush);
            primaryFound = true;
        }
        // Decided apart from the primary. The ranking does not exclude the primary's entry, so in
        // a weak, strong pair both ranks stay at entry 1 and both texts can come from it.
        if (!secondaryFound &&
            contrastsEnoughWithColor(push(colors[secondBest], kFirstPush), background)) {
            secondary = push(push(colors[secondBest], kFirstPush), kFinalPush);
            secondaryFound = true;
        }
    }
    const bool dark = background.GetLuminance() < static_cast<double>(0.18f);
    // An empty list gives plain white or black; otherwise the base is tinted with the background,
    // 5 percent for the primary and 10 for the secondary.
    const auto fallback = [&](double tint) {
        const TRColor base = dark ? TRColor::kWhite : TRColor::kBlack;
        return n == 0 ? base : base.CreateBlendedColorWithFraction(tint, background);
    };
    // Being found is not enough: a pushed colour can remain on the background's side. Pure blue on
    // black already has full value, cannot get lighter, and gives way to tinted white.
    if (!(primaryFound && IsLightColor(primary) == dark))
        primary = fallback(static_cast<double>(0.05f));
    if (!(secondaryFound && IsLightColor(secondary) == dark))
        secondary = fallback(static_cast<double>(0.1f));
    // Comes last so that the primary has at least the secondary's contrast, whether each was
    // picked or is a fallback.
    if (secondary.GetContrastWithColor(background) > primary.GetContrastWithColor(background))
        std::swap(primary, secondary);
    return {primary, secondary};
}

TEST(ImageAnalyzerTextColors, MatchesTheLiteralPick) {
    // A fixed start makes every run produce the same lists, so a failing round number can be
    // reproduced.
    uint32_t state = 17;
    const auto unit = [&]() {
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits and divides by 2^24, so the result is at least 0 and always
        // below 1.
        return (state >> 8) / 16777216.0;
    };
    for (int round = 0; round < 2000; ++round) {
        // Gives 0 to 11 colours, so empty and single-entry lists occur as well.
        const size_t n = static_cast<size_t>(unit() * 12);
        std::vector<TRColor> colors;
        for (size_t i = 0; i < n; ++i) {
            const double v = unit();
            // Greys, colours and exact repeats, so that ties in the ranking occur.
            if (i > 0 && unit() < 0.15)
                colors.push_back(colors[i - 1]);
            else if (unit() < 0.3)
                colors.push_back(grey(v));
            else
                colors.push_back(TRColor(v, unit(), unit(), 1));
        }
        const TRColor background = unit() < 0.3 ? grey(unit()) : TRColor(unit(), unit(), unit(), 1);
        auto analyzer = analyzerWith(colors, background);
        analyzer->PickTextColors();
        const auto [primary, secondary] = referencePick(colors, background);
        ASSERT_EQ(analyzer->textPrimaryColor, primary) << round;
        ASSERT_EQ(analyzer->textSecondaryColor, secondary) << round;
    }
}

TEST(ImageAnalyzerTextColors, PushKeepsHueSaturationAndAlpha) {
    ImageAnalyzer analyzer;
    const TRColor color(0.8, 0.4, 0.4, 0.7);
    // The value goes halfway from 0.8 to 1, to 0.9, and with saturation still 0.5 the other
    // channels become 0.45.
    const TRColor onDark = analyzer.EnhanceContrastWithColor(color, TRColor::kBlack, 0.5);
    // On a light background the value is scaled toward 0 instead: 0.8 * 0.5 = 0.4, and the other
    // channels follow to 0.2.
    const TRColor onLight = analyzer.EnhanceContrastWithColor(color, TRColor::kWhite, 0.5);
    EXPECT_DOUBLE_EQ(onDark.red, 0.9);
    EXPECT_DOUBLE_EQ(onDark.green, 0.45);
    EXPECT_DOUBLE_EQ(onDark.blue, 0.45);
    // Compared exactly, unlike the channels, because alpha is carried over and not computed.
    EXPECT_EQ(onDark.alpha, 0.7);
    EXPECT_DOUBLE_EQ(onLight.red, 0.4);
    EXPECT_DOUBLE_EQ(onLight.green, 0.2);
    EXPECT_DOUBLE_EQ(onLight.blue, 0.2);
    EXPECT_EQ(onLight.alpha, 0.7);
}

TEST(ImageAnalyzerTextColors, ColourTests) {
    const TRColor grey118 = grey(118 / 255.0); // the darkest light grey
    const TRColor grey117 = grey(117 / 255.0);
    struct Case {
        TRColor a, b;
        bool strong, enough;
    };
    // The last row separates the two tests, passing the weaker one alone. Two colours on the same
    // side of the light threshold fail both, whatever their distance.
    const Case cases[] = {
        {TRColor::kWhite, TRColor::kBlack, true, true},
        {TRColor::kBlack, TRColor::kWhite, true, true},
        {TRColor::kWhite, TRColor::kYellow, false, false}, // both light
        {TRColor::kWhite, grey118, false, false},          // both light at the threshold
        {TRColor::kBlack, TRColor::kBlack, false, false},
        {grey(0.55), TRColor::kBlack, true, true},
        {grey(0.4), TRColor::kWhite, true, true},
        {grey(0.5), grey(0.1), false, true}, // contrast about 4.5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contrastsWithColor(c.a, c.b), c.strong) << c.a.red << " " << c.b.red;
        EXPECT_EQ(contrastsEnoughWithColor(c.a, c.b), c.enough) << c.a.red << " " << c.b.red;
    }
    EXPECT_TRUE(IsLightColor(grey118));
    EXPECT_FALSE(IsLightColor(grey117));
    EXPECT_TRUE(colorIsCloseToMidtone(TRColor::kGray));
    EXPECT_FALSE(colorIsCloseToMidtone(TRColor::kWhite));
    EXPECT_FALSE(colorIsCloseToMidtone(TRColor::kBlack));
    // The band of midtones reaches from 100 to 136, both included, which is 18 steps either way
    // from 118, the darkest light grey. The values 99 and 137 lie just outside.
    EXPECT_TRUE(colorIsCloseToMidtone(grey(100 / 255.0)));
    EXPECT_TRUE(colorIsCloseToMidtone(grey(136 / 255.0)));
    EXPECT_FALSE(colorIsCloseToMidtone(grey(99 / 255.0)));
    EXPECT_FALSE(colorIsCloseToMidtone(grey(137 / 255.0)));
}

} // namespace
