/*
 * Checks three font distances, worked out from ascender, cap height and descender, on hand-picked
 * metrics, on null and on a system font.
 */
#include <ZVUIUtil/Additions/UIFontAdditions.h>

#include <gtest/gtest.h>

using namespace ZVUIAdditions;

namespace {

TEST(UIFontAdditions, DistancesFromMetrics) {
    const auto font = UIFont::fontWithName("Test", 12, 10, 7, -3);
    // Cap height to ascent is 10 - 7 = 3, and the descender -3 changes sign to give 3 below the
    // last baseline.
    EXPECT_EQ(zv_distanceFromCapHeightToAscent(font), 3.0);
    EXPECT_EQ(zv_distanceFromFirstBaselineToTop(font), 10.0);
    EXPECT_EQ(zv_distanceFromLastBaselineToBottom(font), 3.0);

    // A descender above the baseline gives a negative distance; nothing is clamped.
    const auto odd = UIFont::fontWithName("Odd", 12, 9.5, 9.75, 0.5);
    // 9.5 - 9.75 = -0.25; these values are binary fractions, so exact comparison holds.
    EXPECT_EQ(zv_distanceFromCapHeightToAscent(odd), -0.25);
    EXPECT_EQ(zv_distanceFromLastBaselineToBottom(odd), -0.5);

    EXPECT_EQ(zv_distanceFromCapHeightToAscent(nullptr), 0.0);
    EXPECT_EQ(zv_distanceFromFirstBaselineToTop(nullptr), 0.0);
    EXPECT_EQ(zv_distanceFromLastBaselineToBottom(nullptr), 0.0);
}

TEST(UIFontAdditions, SystemFontHasOrdinaryMetrics) {
    const auto font = UIFont::systemFontOfSize(20);
    EXPECT_EQ(font->pointSize(), 20.0);
    EXPECT_GT(zv_distanceFromCapHeightToAscent(font), 0.0);
    EXPECT_GT(zv_distanceFromLastBaselineToBottom(font), 0.0);
    EXPECT_LT(font->capHeight(), font->ascender());
    EXPECT_NE(UIFont::boldSystemFontOfSize(20)->fontName(), font->fontName());
}

} // namespace
