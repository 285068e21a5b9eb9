#include <ZVUIService/AccessibleColors.h>
#include <ZVUIService/Report.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zvui {
namespace {

// The hex values and the page contrasts round each component the same way.
TEST(AccessibleColorsTest, HexBytesAreClampedAndRoundedToNearest) {
    const struct {
        double component;
        int byte;
    } cases[] = {{-0.5, 0},          {std::numeric_limits<double>::quiet_NaN(), 0},
                 {0.0, 0},           {1.5 / 255, 2},
                 {1.49 / 255, 1},    {0.5, 128},
                 {254.4 / 255, 254}, {1.0, 255},
                 {1.7, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        EXPECT_EQ(hexByte(c.component), c.byte);
        const TRColor grey(c.component, c.component, c.component);
        const TRColor shown(c.byte / 255.0, c.byte / 255.0, c.byte / 255.0);
        EXPECT_EQ(hexString(grey), hexString(shown));
        EXPECT_EQ(pageContrast(grey, TRColor(0, 0, 0)),
                  shown.GetContrastWithColor(TRColor(0, 0, 0)));
    }
}

TEST(AccessibleColorsTest, AColourThatReachesTheContrastIsKept) {
    const TRColor background(0.2, 0.3, 0.4);
    const TRColor text(0.95, 0.9, 0.85, 0.7);
    const double reached = pageContrast(text, background);
    for (const double minContrast : {reached, reached - 1e-9, 1.0}) {
        const TRColor kept = accessibleTextColor(text, background, minContrast);
        EXPECT_EQ(kept.red, text.red);
        EXPECT_EQ(kept.green, text.green);
        EXPECT_EQ(kept.blue, text.blue);
        EXPECT_EQ(kept.alpha, text.alpha);
    }
}

// The moved colour reaches the contrast as a page shows it; one step less does not; hue,
// saturation and alpha stay.
TEST(AccessibleColorsTest, TheLeastMoveInValueThatReachesTheContrast) {
    struct Case {
        TRColor text, background;
        double minContrast;
    };
    const Case cases[] = {
        {TRColor(0.55, 0.45, 0.30), TRColor(0.90, 0.88, 0.80), 4.5}, // darkened on light
        {TRColor(0.30, 0.45, 0.60), TRColor(0.05, 0.08, 0.12), 7.0}, // lightened on dark
        {TRColor(0.50, 0.50, 0.50), TRColor(0.50, 0.50, 0.50), 3.0}, // grey on its own grey
        {TRColor(0.20, 0.60, 0.30, 0.8), TRColor(0.35, 0.70, 0.45), 4.5},
    };
    for (const Case& c : cases) {
        const TRColor moved = accessibleTextColor(c.text, c.background, c.minContrast);
        EXPECT_GE(pageContrast(moved, c.background), c.minContrast);
        const TRHSVColor from = c.text.GetHSVColor(), to = moved.GetHSVColor();
        EXPECT_NEAR(to.hue, from.hue, 1e-12);
        EXPECT_NEAR(to.saturation, from.saturation, 1e-12);
        EXPECT_EQ(moved.alpha, c.text.alpha);
        // One step back toward the text colour falls short.
        const double steps = std::round((to.value - from.value) / kAccessibleValueStep);
        ASSERT_NE(steps, 0.0);
        const double back = from.value + (steps - std::copysign(1.0, steps)) * kAccessibleValueStep;
        const TRColor shorter = TRColor::CreateFromHSVColor({from.hue, from.saturation, back});
        EXPECT_LT(pageContrast(shorter, c.background), c.minContrast) << steps;
    }
}

TEST(AccessibleColorsTest, WhiteOrBlackWhenNoValueOfTheHueReaches) {
    // No red reaches 7:1 on black: white does. (On a light background the value can always fall
    // to black, so a darker shade of the hue is found there.)
    const TRColor onBlack = accessibleTextColor(TRColor(0.9, 0, 0.2), TRColor(0, 0, 0), 7.0);
    EXPECT_EQ(onBlack.red, 1.0);
    EXPECT_EQ(onBlack.green, 1.0);
    EXPECT_EQ(onBlack.blue, 1.0);
    const TRColor onWhite = accessibleTextColor(TRColor(0.1, 0.2, 0.9), TRColor(1, 1, 1), 20.5);
    EXPECT_GE(pageContrast(onWhite, TRColor(1, 1, 1)), 20.5);
    EXPECT_LT(onWhite.GetHSVColor().value, 0.1);
    // Out of reach for both: the one of higher contrast.
    const TRColor best = accessibleTextColor(TRColor(0.4, 0.4, 0.4), TRColor(0.2, 0.2, 0.2), 21.0);
    EXPECT_EQ(best.red, 1.0);
}

TEST(AccessibleColorsTest, PageContrastUsesTheHexValues) {
    // 0.5 and 0.5 + 0.001 are the same byte (128): no contrast as a page shows them.
    EXPECT_EQ(pageContrast(TRColor(0.5, 0.5, 0.5), TRColor(0.501, 0.5, 0.5)), 1.0);
    EXPECT_EQ(pageContrast(TRColor(1.5, 2, 9), TRColor(1, 1, 1)), 1.0); // clamped
}

} // namespace
} // namespace zvui
