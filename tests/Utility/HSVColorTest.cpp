#include <ZVUIUtil/Utility/HSVColor.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

HSVColor hsvOf(const TRColor& color) {
    HSVColor hsv;
    hsv.FromTRColor(color);
    return hsv;
}

TEST(HSVColor, FromTRColorFillsHSVAndLuminance) {
    const TRColor c(0.6, 0.4, 0.2, 0.5);
    const HSVColor hsv = hsvOf(c);
    const TRHSVColor expected = c.GetHSVColor();
    EXPECT_EQ(hsv.hue, expected.hue);
    EXPECT_EQ(hsv.saturation, expected.saturation);
    EXPECT_EQ(hsv.value, expected.value);
    EXPECT_EQ(hsv.luminance, c.GetLuminance());
}

TEST(HSVColor, IsCloseToColorWithoutShortcut) {
    struct Case {
        HSVColor a, b;
        double tolerance;
        bool close;
    };
    const std::vector<Case> cases = {
        {{0.5, 0.5, 0.5, 0}, {0.5, 0.5, 0.5, 0}, 0, true}, // no bounds on the tolerance
        {{0.5, 0.5, 0.5, 0}, {0.5, 0.5, 0.5, 0}, -0.1, false},
        {{0.5, 0.5, 0.5, 0}, {0.5, 0.62, 0.5, 0}, 0.1, false},
        {{0.5, 0.5, 0.5, 0}, {0.5, 0.5, 0.38, 0}, 0.1, false},
        {{0.5, 0.5, 0.5, 0}, {0.55, 0.45, 0.45, 0}, 0.1, true},
        {{0.98, 0.5, 0.5, 0}, {0.01, 0.5, 0.5, 0}, 0.05, true}, // wrapped
        {{0.01, 0.5, 0.5, 0}, {0.98, 0.5, 0.5, 0}, 0.05, true},
        {{0.98, 0.5, 0.5, 0}, {0.01, 0.5, 0.5, 0}, 0.02, false},
        {{0.2, 0.5, 0.5, 0}, {0.9, 0.5, 0.5, 0}, 0.3, true},
        {{0.25, 0.5, 0.5, 0}, {0.9, 0.5, 0.5, 0}, 0.3, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isCloseToColor(c.a, c.b, c.tolerance, 0, false), c.close)
            << c.a.hue << " " << c.b.hue << " " << c.tolerance;
        EXPECT_EQ(isCloseToColor(c.a, c.b, c.tolerance, 123.0, false), c.close);
    }
}

TEST(HSVColor, ShortcutForGreysAndNearBlacks) {
    // Two greys 0.3 apart in value, contrast 1.6 at most: close only with the shortcut.
    const HSVColor a = hsvOf(TRColor(0.5, 1.0));
    const HSVColor b = hsvOf(TRColor(0.6, 1.0));
    ASSERT_LE(TRColor(0.6, 1.0).GetContrastWithColor(TRColor(0.5, 1.0)),
              static_cast<double>(1.66f));
    EXPECT_TRUE(isCloseToColor(a, b, 0.05, 0, true));
    EXPECT_FALSE(isCloseToColor(a, b, 0.05, 0, false));

    // Greys whose contrast is above 1.66 fall through to the value test.
    const HSVColor dark = hsvOf(TRColor(0.2, 1.0));
    EXPECT_FALSE(isCloseToColor(a, dark, 0.05, 0, true));
    EXPECT_TRUE(isCloseToColor(a, dark, 0.31, 0, true));

    // Two saturated near-blacks: the luminance test applies, the contrast is recomputed.
    const HSVColor r = hsvOf(TRColor(0.1, 0, 0));
    const HSVColor g = hsvOf(TRColor(0, 0.05, 0));
    EXPECT_TRUE(isCloseToColor(r, g, 0.01, 0, true));
    EXPECT_FALSE(isCloseToColor(r, g, 0.01, 0, false));

    // The stored luminance only selects the shortcut; a record claiming a near-black luminance
    // is judged by the contrast of its reconstructed colours.
    HSVColor fakeDark = hsvOf(TRColor::kRed);
    HSVColor fakeDark2 = hsvOf(TRColor::kBlue);
    fakeDark.luminance = fakeDark2.luminance = 0;
    EXPECT_FALSE(isCloseToColor(fakeDark, fakeDark2, 0.01, 0, true));
}

TEST(HSVColor, CloseEnoughUsesSevenHundredthsAndShortcut) {
    const double t = static_cast<double>(0.07f);
    const HSVColor a{0.5, 0.5, 0.5, 0.2};
    HSVColor b = a;
    b.value = 0.5 + t;
    EXPECT_EQ(isCloseEnoughToColor(a, b), isCloseToColor(a, b, t, 0, true));
    b.value = 0.5 + 0.0700001;
    EXPECT_FALSE(isCloseEnoughToColor(a, b));
    EXPECT_TRUE(isCloseEnoughToColor(hsvOf(TRColor(0.5, 1.0)), hsvOf(TRColor(0.6, 1.0))));
}

} // namespace
