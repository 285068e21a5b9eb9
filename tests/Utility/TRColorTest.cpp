/*
 * Pins down the arithmetic of TRColor: packing into integers, HSV in both directions, luminance,
 * contrast, hue distance, closeness and blending. Expected values are mostly exact doubles, often
 * written as the same sequence of operations the conversion uses, so regrouping a sum or widening
 * a constant differently can fail a test. Table-driven cases print their inputs or index on
 * failure. The luminance tests build on one another: fixed values first, then the formula written
 * out, then contrast and the light threshold that rest on it.
 */
#include <ZVUIUtil/Utility/TRColor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Float constants widened to double keep their float rounding: f32(0.18f) is 0.18000000715255737,
// not 0.18. Expected values need the widened constant to match to the last digit.
constexpr double f32(float x) {
    return static_cast<double>(x);
}

// Compares with ==, so a difference in the last bit fails, while 0 and -0 count as equal. Going
// component by component names the one that is off.
void expectColor(const TRColor& c, double r, double g, double b, double a) {
    EXPECT_EQ(c.red, r);
    EXPECT_EQ(c.green, g);
    EXPECT_EQ(c.blue, b);
    EXPECT_EQ(c.alpha, a);
}

TEST(TRColor, Constructors) {
    expectColor(TRColor(), 0, 0, 0, 1);
    expectColor(TRColor(0.5, 0.25), 0.5, 0.5, 0.5, 0.25);
    expectColor(TRColor(0.1, 0.2, 0.3), 0.1, 0.2, 0.3, 1);
    expectColor(TRColor(0.1, 0.2, 0.3, 0.4), 0.1, 0.2, 0.3, 0.4);
    expectColor(TRColor::CreateFromDoubles(0.1, 0.2, 0.3), 0.1, 0.2, 0.3, 1);
    expectColor(TRColor(RGBColor{65535, 0, 0}), 1, 0, 0, 1);
    // 16-bit components are divided by 65535, so 0x7FFF lands just below one half.
    expectColor(TRColor(RGBColor{0, 0x7FFF, 1}), 0, 0x7FFF / 65535.0, 1 / 65535.0, 1);
    // Four doubles of 8 bytes and nothing else.
    static_assert(sizeof(TRColor) == 32);
}

TEST(TRColor, NamedColors) {
    // 0.4980392156862745 is 127 / 255, not 0.5; the border grey below is 197 / 255. Dark and light
    // grey are the plain decimals 0.333 and 0.667, which are no byte values.
    expectColor(TRColor::kOrange, 1, 0.4980392156862745, 0, 1);
    expectColor(TRColor::kPurple, 0.4980392156862745, 0, 0.4980392156862745, 1);
    expectColor(TRColor::kBorderGray, 0.7725490196078432, 0.7725490196078432, 0.7725490196078432,
                1);
    expectColor(TRColor::kDarkGray, 0.333, 0.333, 0.333, 1);
    expectColor(TRColor::kLightGray, 0.667, 0.667, 0.667, 1);
    expectColor(TRColor::kClear, 0, 0, 0, 0);
    expectColor(TRColor::kBrown, 0.6, 0.4, 0.2, 1);
}

TEST(TRColor, ARGBBitsTruncate) {
    struct Case {
        TRColor color;
        uint32_t bits;
    };
    // Alpha is the top byte, then red, green and blue, each scaled by 255 and cut, not rounded:
    // 0.5 gives 127 (7F) and 0.999 gives 254 (FE). Negative components count as 0. In the last
    // case blue 2 gives 510, or 0x1FE, whose ninth bit lands in green.
    const std::vector<Case> cases = {
        {TRColor::kWhite, 0xFFFFFFFFu},
        {TRColor::kClear, 0u},
        {TRColor::kGray, 0xFF7F7F7Fu},
        {TRColor::kOrange, 0xFFFF7F00u},
        {TRColor(-0.5, 0.999, 0.003, 1), 0xFF00FE00u},
        // No masking: a component above 1 spills into its neighbour.
        {TRColor(0, 0, 2, 0), 0x000001FEu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.color.GetARGBBits(), c.bits) << std::hex << c.bits;
    // Truncation would lose a step if n / 255.0 * 255 came out slightly below n, so all 256 bytes
    // are tried. The multiplier repeats n in the four bytes.
    for (int n = 0; n <= 255; ++n) {
        const double v = n / 255.0;
        EXPECT_EQ(TRColor(v, v, v, v).GetARGBBits(), uint32_t(n) * 0x01010101u) << n;
    }
}

TEST(TRColor, RGBColorTruncates) {
    EXPECT_EQ(RGBColor(TRColor::kGray), (RGBColor{0x7FFF, 0x7FFF, 0x7FFF}));
    EXPECT_EQ(RGBColor(TRColor::kWhite), (RGBColor{65535, 65535, 65535}));
    // 0.99999 * 65535 is about 65534.3 and is cut to 65534. The alpha of 0 has no part in the
    // result.
    EXPECT_EQ(RGBColor(TRColor(0.99999, 0, 1, 0)), (RGBColor{65534, 0, 65535}));
    // Low 16 bits of the signed integer.
    EXPECT_EQ(RGBColor(TRColor(-1.0 / 65535.0, 2, 0)), (RGBColor{0xFFFF, 0xFFFE, 0}));
}

TEST(TRColor, EqualityIsExact) {
    EXPECT_NE(TRColor::kBlack, TRColor::kClear);
    EXPECT_FALSE(TRColor::kBlack == TRColor::kClear);
    // In doubles 0.1 + 0.2 is 0.30000000000000004, so equality has no tolerance.
    EXPECT_NE(TRColor(0.1 + 0.2, 0, 0), TRColor(0.3, 0, 0));
    EXPECT_EQ(TRColor(0.3, 0.2, 0.1, 0.5), TRColor(0.3, 0.2, 0.1, 0.5));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TRColor n(nan, 0, 0);
    // NaN is unequal to itself, so a colour holding one must not equal itself either. A shortcut
    // that compares addresses first would break this.
    EXPECT_FALSE(n == n);
    EXPECT_TRUE(n != n);
}

struct HSVCase {
    const char* name;
    double r, g, b;
    double h, s, v;
};

TEST(TRColor, RGBToHSV) {
    const std::vector<HSVCase> cases = {
        {"black", 0, 0, 0, 0, 0, 0},
        {"white", 1, 1, 1, 0, 0, 1},
        {"gray", 0.5, 0.5, 0.5, 0, 0, 0.5},
        {"red", 1, 0, 0, 0, 1, 1},
        {"yellow", 1, 1, 0, 1.0 / 6, 1, 1},
        {"green", 0, 1, 0, 2.0 / 6, 1, 1},
        {"cyan", 0, 1, 1, 3.0 / 6, 1, 1},
        {"blue", 0, 0, 1, 4.0 / 6, 1, 1},
        {"magenta", 1, 0, 1, 5.0 / 6, 1, 1},
        {"clamped", 1.5, -0.2, 0, 0, 1, 1},
        // Red wins a tie with blue: h = bc - gc = -1, wrapped by adding 1.
        {"red-blue tie", 1, 0, 1, 5.0 / 6, 1, 1},
    };
    for (const auto& c : cases) {
        // Hue is a fraction of the full circle, with the pure colours a sixth apart. The alpha of
        // 0.3 is there to show that it does not affect the result.
        const TRHSVColor hsv = TRColor(c.r, c.g, c.b, 0.3).GetHSVColor();
        EXPECT_EQ(hsv.hue, c.h) << c.name;
        EXPECT_EQ(hsv.saturation, c.s) << c.name;
        EXPECT_EQ(hsv.value, c.v) << c.name;
    }
    // Brown by the literal steps: delta = 0.6 - 0.2, h = bc - gc.
    const double delta = 0.6 - 0.2;
    const TRHSVColor brown = TRColor::kBrown.GetHSVColor();
    // With red the largest, bc is 1 and gc is 0.5, so the hue is 0.5 / 6 = 1 / 12. The steps are
    // spelt out because 0.6 - 0.2 is not exactly 0.4; the two near checks below confirm the plain
    // fractions.
    EXPECT_EQ(brown.hue, ((0.6 - 0.2) / delta - (0.6 - 0.4) / delta) / 6);
    EXPECT_EQ(brown.saturation, delta / 0.6);
    EXPECT_EQ(brown.value, 0.6);
    EXPECT_NEAR(brown.hue, 1.0 / 12, 1e-15);
    EXPECT_NEAR(brown.saturation, 2.0 / 3, 1e-15);
}

TEST(TRColor, ByteOverloadDividesBy255) {
    // The casts select the byte overload, and the doubles on the next line select the other one.
    const TRHSVColor a = TRColor::GetHSVColorForRGBValues(uint8_t(255), uint8_t(128), uint8_t(0));
    const TRHSVColor b = TRColor::GetHSVColorForRGBValues(1.0, 128 / 255.0, 0.0);
    EXPECT_EQ(a.hue, b.hue);
    EXPECT_EQ(a.saturation, b.saturation);
    EXPECT_EQ(a.value, b.value);
}

TEST(TRColor, HSVToRGBClampsAndWraps) {
    struct Case {
        double h, s, v;
        double r, g, b;
    };
    // The hue is multiplied by 6 to find its sector: 1/3 falls on sector 2 (green) and 2/3 on
    // sector 4 (blue). Saturation and value are clamped to 0..1 as well, so 2 and 1.5 give full
    // cyan and a value of -1 gives black.
    const std::vector<Case> cases = {
        {0.7, 0, 0.4, 0.4, 0.4, 0.4},                     // grey whatever the hue
        {0, 1, 1, 1, 0, 0},           {1, 1, 1, 1, 0, 0}, // sector 6
        {1.2, 1, 1, 1, 0, 0},                             // clamped to 1, not wrapped
        {-0.3, 1, 1, 1, 0, 0},                            // below 0 is sector 0
        {0.5, 2, 1.5, 0, 1, 1},       {0.5, 1, -1, 0, 0, 0},
        {1.0 / 3, 1, 1, 0, 1, 0},     {2.0 / 3, 1, 0.5, 0, 0, 0.5},
    };
    for (const auto& c : cases) {
        const TRColor color = TRColor::CreateFromHSVDoubles(c.h, c.s, c.v);
        EXPECT_EQ(color.red, c.r) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(color.green, c.g) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(color.blue, c.b) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(color.alpha, 1);
    }
    // Sector 1 with the literal steps: H = 1.5, f = 0.5, q = 1 - 0.5.
    const TRColor s1 = TRColor::CreateFromHSVColor(TRHSVColor{0.25, 1, 1});
    // In sector 1 red falls as q = 0.5, green holds the value 1 and blue is 0.
    expectColor(s1, 0.5, 1, 0, 1);
    // Not a number as hue converts as hue 0 rather than reaching an undefined conversion.
    const TRColor nanHue =
        TRColor::CreateFromHSVDoubles(std::numeric_limits<double>::quiet_NaN(), 1, 1);
    expectColor(nanHue, 1, 0, 0, 1);
}

TEST(TRColor, NamedColorsSurviveHSVRoundTrip) {
    const std::vector<TRColor> named = {
        TRColor::kBlack,         TRColor::kWhite,       TRColor::kRed,          TRColor::kGreen,
        TRColor::kBlue,          TRColor::kYellow,      TRColor::kOrange,       TRColor::kPurple,
        TRColor::kCyan,          TRColor::kMagenta,     TRColor::kBrown,        TRColor::kClear,
        TRColor::kGray,          TRColor::kDarkGray,    TRColor::kVeryDarkGray, TRColor::kLightGray,
        TRColor::kVeryLightGray, TRColor::kNearlyWhite, TRColor::kBorderGray};
    for (const TRColor& c : named) {
        const TRColor back = TRColor::CreateFromHSVColor(c.GetHSVColor());
        // The literal steps may move a component by an ulp or two (0.2 comes back as
        // 0.19999999999999996).
        EXPECT_NEAR(back.red, c.red, 4e-16);
        EXPECT_NEAR(back.green, c.green, 4e-16);
        EXPECT_NEAR(back.blue, c.blue, 4e-16);
        // HSV carries no alpha, so even kClear comes back as opaque black.
        EXPECT_EQ(back.alpha, 1);
    }
}

TEST(TRColor, Luminance) {
    struct Case {
        TRColor color;
        double luminance;
    };
    const std::vector<Case> cases = {
        {TRColor::kBlack, 0},
        {TRColor::kClear, 0},
        {TRColor::kWhite, 1}, // 1.0000001186443268 before the clamp
        {TRColor::kRed, 0.2126000179758582},
        {TRColor::kGreen, 0.7152000918162459},
        {TRColor::kBlue, 0.07220000885222272},
        {TRColor::kGray, 0.214041165746267},
        {TRColor(128 / 255.0, 128 / 255.0, 128 / 255.0), 0.21586052559365862},
        {TRColor(-1, -1, -1), 0}, // linear branch, then the sum is clamped
        {TRColor(4, 0, 0), 1},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].color.GetLuminance(), cases[i].luminance) << i;
    // A component above 1 enters the formula unchanged: only the sum is clamped.
    EXPECT_EQ(TRColor(1.5, 0, 0).GetLuminance(),
              std::pow((1.5 + f32(0.055f)) / f32(1.055f), 2.4) * f32(0.2126f));
    // The linearisation threshold itself takes the linear branch.
    const double t = f32(0.03928f);
    EXPECT_EQ(t, 0.0392800010740757);
    // The two branches do not quite meet: at the threshold the linear one gives about 0.0030402
    // and the power about 0.0030395. An exact check on the threshold and on the next double above
    // it therefore shows which branch was taken.
    EXPECT_EQ(TRColor(t, 0, 0).GetLuminance(), t / f32(12.92f) * f32(0.2126f));
    const double above = std::nextafter(t, 1.0);
    EXPECT_EQ(TRColor(above, 0, 0).GetLuminance(),
              std::pow((above + f32(0.055f)) / f32(1.055f), 2.4) * f32(0.2126f));
}

// The relative luminance by the literal steps of its definition, for holding the engine's to.
double literalLuminance(double red, double green, double blue) {
    const auto linear = [](double c) {
        return c <= f32(0.03928f) ? c / f32(12.92f)
                                  : std::pow((c + f32(0.055f)) / f32(1.055f), 2.4);
    };
    // Red and green are added first, then blue; another grouping could change the last bit, which
    // the test below compares.
    const double luminance =
        linear(red) * f32(0.2126f) + linear(green) * f32(0.7152f) + linear(blue) * f32(0.0722f);
    // The clamp is needed even for in-range colours, since the widened weights sum to slightly
    // more than 1.
    return luminance < 0 ? 0 : luminance > 1 ? 1 : luminance;
}

// Components of 8-bit pixels (k / 255) take their linear values from a table: each is the
// formula's to the bit, and so are their neighbours and -0, which the table does not serve.
TEST(TRColor, LuminanceOfEveryByteComponentIsTheFormulas) {
    const auto expectLiteral = [](double r, double g, double b) {
        const double luminance = TRColor(r, g, b).GetLuminance(),
                     literal = literalLuminance(r, g, b);
        // Compares the bits, because == would accept -0 for 0.
        EXPECT_EQ(std::memcmp(&luminance, &literal, sizeof luminance), 0)
            << r << " " << g << " " << b << ": " << luminance << " against " << literal;
    };
    for (int k = 0; k < 256; ++k) {
        const double c = k / 255.0, other = (255 - k) / 255.0;
        // The neighbours sit one representable step from k / 255, so a lookup that accepts nearly
        // equal inputs would be caught. At the ends they also leave the range, just below 0 and
        // just above 1.
        for (const double v : {c, std::nextafter(c, -1.0), std::nextafter(c, 2.0)}) {
            // Each channel is tried alone, then all three together, so that an error in one cannot
            // be hidden by the others.
            expectLiteral(v, 0, 0);
            expectLiteral(0, v, 0);
            expectLiteral(0, 0, v);
            expectLiteral(v, other, v);
        }
    }
    // -0 stays -0 through the division, the products and the sum, and the clamp keeps it because
    // -0 < 0 is false. The sign bit must therefore match.
    expectLiteral(-0.0, -0.0, -0.0);
}

TEST(TRColor, Contrast) {
    // Contrast is (lighter + 0.05) / (darker + 0.05), so the order of the two colours does not
    // matter. White on black is 1.05 / 0.05, just under 21 because 0.05 is a widened float.
    EXPECT_EQ(TRColor::kWhite.GetContrastWithColor(TRColor::kBlack), 20.99999970197678);
    EXPECT_EQ(TRColor::kBlack.GetContrastWithColor(TRColor::kWhite), 20.99999970197678);
    EXPECT_EQ(TRColor::kGray.GetContrastWithColor(TRColor::kGray), 1);
    EXPECT_EQ(TRColor::kGray.GetContrastWithColor(TRColor::kWhite), 3.9766526360182377);
    EXPECT_EQ(TRColor::kGray.GetContrastWithColor(TRColor::kBlack), 5.280823251136102);
    EXPECT_EQ(TRColor::kBlack.GetContrastWithLuminance(f32(0.18f)), 4.600000089406966);
    EXPECT_GT(TRColor::kBlack.GetContrastWithLuminance(f32(0.18f)), f32(4.6f));
    // The luminance is used as passed.
    EXPECT_EQ(TRColor::kBlack.GetContrastWithLuminance(2.0), (2.0 + f32(0.05f)) / f32(0.05f));
}

TEST(TRColor, LightThreshold) {
    EXPECT_EQ(f32(0.18f), 0.18000000715255737);
    // The threshold itself is light and the double just below it is not. The plain literal 0.18 is
    // smaller than the widened float, so it is not light.
    EXPECT_TRUE(IsLightLuminance(0.18000000715255737));
    EXPECT_FALSE(IsLightLuminance(std::nextafter(0.18000000715255737, 0.0)));
    EXPECT_FALSE(IsLightLuminance(0.18));
    // Finds the first light grey by stepping up from black; -1 would mean that none was found.
    // Grey 118 has a luminance of about 0.181, grey 117 about 0.178.
    int darkestLight = -1;
    for (int n = 0; n <= 255 && darkestLight < 0; ++n)
        if (IsLightLuminance(TRColor(n / 255.0, 1.0).GetLuminance())) darkestLight = n;
    EXPECT_EQ(darkestLight, 118);
}

TEST(TRColor, HueDistance) {
    struct Case {
        double a, b, distance;
    };
    // Hue is a circle, so the shorter way round counts: 1/8 and 7/8 differ by 0.75 directly but by
    // 0.25 across 0, and 0 and 1 are the same hue. Distances cannot exceed 0.5.
    const std::vector<Case> cases = {
        {1.0 / 8, 7.0 / 8, 0.25}, {7.0 / 8, 1.0 / 8, 0.25},    {0.25, 0.75, 0.5}, {0, 1, 0},
        {0.1, 0.3, 0.3 - 0.1},    {0.9, 0.2, (0.2 + 1) - 0.9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRColor::GetHueDistanceFromColor({c.a, 0.3, 0.3}, {c.b, 0.9, 0.1}), c.distance)
            << c.a << " " << c.b;
}

TEST(TRColor, IsCloseToColor) {
    const TRColor gray = TRColor::kGray;
    // A tolerance must lie strictly between 0 and 1. Outside that, or as NaN, the answer is false
    // even for a colour compared with itself.
    for (double tolerance : {0.0, 1.0, -0.5, 1.5, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(gray.IsCloseToColor(gray, tolerance)) << tolerance;
    EXPECT_TRUE(gray.IsCloseToColor(gray, 0.01));

    // The hues 0.98 and 0.01 are 0.03 apart across 0, which is within 0.05 but not within 0.02.
    const TRColor a = TRColor::CreateFromHSVDoubles(0.98, 0.5, 0.5);
    const TRColor b = TRColor::CreateFromHSVDoubles(0.01, 0.5, 0.5);
    EXPECT_TRUE(a.IsCloseToColor(b, 0.05));
    EXPECT_TRUE(b.IsCloseToColor(a, 0.05));
    EXPECT_FALSE(a.IsCloseToColor(b, 0.02));
    // Saturation or value beyond the tolerance.
    EXPECT_FALSE(TRColor(0.5, 0.5, 0.5).IsCloseToColor(TRColor(0.5, 0.4, 0.4), 0.1));
    EXPECT_FALSE(TRColor(0.5, 0.5, 0.5).IsCloseToColor(TRColor(0.7, 0.7, 0.7), 0.1));
    EXPECT_TRUE(TRColor(0.5, 0.5, 0.5).IsCloseToColor(TRColor(0.55, 0.55, 0.55), 0.1));
}

TEST(TRColor, Blend) {
    const TRColor c(0.2, 0.4, 0.6, 0.8);
    const TRColor other(0.9, 0.1, 0.3, 0.5);
    // The fraction is the weight of the other colour. At or beyond either end the result equals
    // one of the inputs exactly, with no extrapolation.
    EXPECT_EQ(c.CreateBlendedColorWithFraction(1.5, other), other);
    EXPECT_EQ(c.CreateBlendedColorWithFraction(1, other), other);
    EXPECT_EQ(c.CreateBlendedColorWithFraction(-0.2, other), c);
    EXPECT_EQ(c.CreateBlendedColorWithFraction(0, other), c);
    expectColor(TRColor::kBlack.CreateBlendedColorWithFraction(0.25, TRColor::kWhite), 0.25, 0.25,
                0.25, 1);
    EXPECT_EQ(TRColor::kClear.CreateBlendedColorWithFraction(0.5, TRColor::kWhite).alpha, 0.5);
    const TRColor m = c.CreateBlendedColorWithFraction(0.3, other);
    // The alpha is blended like the colours: 0.5 * 0.3 + 0.7 * 0.8 = 0.71. Writing 1 - 0.3 instead
    // of 0.7 keeps the rounding the same.
    expectColor(m, 0.9 * 0.3 + (1 - 0.3) * 0.2, 0.1 * 0.3 + (1 - 0.3) * 0.4,
                0.3 * 0.3 + (1 - 0.3) * 0.6, 0.5 * 0.3 + (1 - 0.3) * 0.8);
}

} // namespace
