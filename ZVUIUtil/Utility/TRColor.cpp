/*
 * Implements the colour arithmetic: RGB to HSV and back, packing into integers, luminance,
 * contrast, closeness and blending. Contrast is built on luminance, which linearises each channel,
 * through a table for exact 8-bit values and by calculation for the rest. Closeness works on the
 * HSV form instead. Channels may lie outside 0..1, so each conversion limits its input or output
 * in its own way. The only shared state is the table, built on first use and then just read.
 */
#include <ZVUIUtil/Utility/ColorClosenessInternal.h>
#include <ZVUIUtil/Utility/ColorConstantsInternal.h>
#include <ZVUIUtil/Utility/TRColor.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// A NaN fails both comparisons and passes through unchanged.
double clampUnit(double x) {
    if (x >= 1) x = 1;
    if (x < 0) x = 0;
    return x;
}

void RGB2HSV(double red, double green, double blue, double& hue, double& saturation,
             double& value) {
    red = clampUnit(red);
    green = clampUnit(green);
    blue = clampUnit(blue);
    const double max = std::max(std::max(red, green), blue);
    const double min = std::min(std::min(red, green), blue);
    value = max;
    // Black has no saturation or hue to compute, and returning here avoids dividing by a zero max.
    if (max == 0) {
        hue = 0;
        saturation = 0;
        return;
    }
    const double delta = max - min;
    saturation = delta / max;
    // Greys have a zero delta, which would divide by zero below; their hue is set to 0.
    if (saturation == 0) {
        hue = 0;
        return;
    }
    // Each term is the channel's distance below the maximum as a share of the spread: 0 for the
    // largest channel, 1 for the smallest.
    const double rc = (max - red) / delta;
    const double gc = (max - green) / delta;
    const double bc = (max - blue) / delta;
    double h;
    // The largest channel picks the base sector, with ties going to red, then green. Pure green
    // gives 2 + 1 - 1 = 2, and 2 / 6 is a hue of 1/3.
    if (red == max)
        h = bc - gc;
    else if (green == max)
        h = 2 + rc - bc;
    else
        h = 4 + gc - rc;
    hue = h / 6;
    // Hues between magenta and red come out negative. Magenta (1, 0, 1) gives h = -1, so -1/6
    // becomes 5/6.
    if (hue < 0) hue += 1;
    if (hue > 1) hue = 1;
}

void HSV2RGB(double hue, double saturation, double value, double& red, double& green,
             double& blue) {
    // Capping the hue at 1 keeps the sector index below at 6 or less.
    if (hue > 1) hue = 1;
    saturation = clampUnit(saturation);
    value = clampUnit(value);
    if (saturation == 0) {
        red = green = blue = value;
        return;
    }
    // A hue that is not a number converts as hue 0, as a negative one does.
    const double H = hue >= 0 ? hue * 6 : 0;
    // The whole part selects one of six sectors and f is the position within it. Hue 0.25 with
    // saturation 1 and value 0.8 gives H = 1.5, so i = 1, f = 0.5 and q = 0.4, hence RGB (0.4,
    // 0.8, 0).
    const int i = static_cast<int>(H);
    const double f = H - i;
    const double c = saturation * value;
    // Mathematically these never exceed value, so the cap at 1 matters only for rounding.
    const double p = std::min(value - c, 1.0);
    const double t = std::min(value - c + c * f, 1.0);
    const double q = std::min(value - c * f, 1.0);
    switch (i) {
    case 0:
        red = value, green = t, blue = p;
        break;
    case 1:
        red = q, green = value, blue = p;
        break;
    case 2:
        red = p, green = value, blue = t;
        break;
    case 3:
        red = p, green = q, blue = value;
        break;
    case 4:
        red = t, green = p, blue = value;
        break;
    case 5:
        red = value, green = p, blue = q;
        break;
    default: // 6: hue exactly 1, the same hue as 0 with f = 0
        red = value, green = p, blue = p;
        break;
    }
}

// Truncation toward zero into 0..2^32 - 1; a negative product or one that is not a number gives 0.
uint32_t truncateUnsigned(double x) {
    // Written as a negation so that NaN is caught too. The range is checked before the cast
    // because converting an out-of-range double to an integer is undefined.
    if (!(x > 0)) return 0;
    if (x >= 4294967296.0) return UINT32_MAX;
    return static_cast<uint32_t>(x);
}

// Truncation toward zero into the signed 32-bit range; not a number gives 0.
int32_t truncateSigned(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483648.0) return INT32_MAX;
    // Values just above this bound still truncate to INT32_MIN, so they can go through the cast.
    if (x <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// Out of line, so that the table's path (lineariseComponent) saves no registers for it.
[[gnu::noinline]] double linearise(double component) {
    // The low end is a straight line; only components above the threshold reach the power, so its
    // base is not negative.
    if (component <= zvcolor::kLinearThreshold) return component / zvcolor::kLinearDivisor;
    return std::pow((component + zvcolor::kGammaOffset) / zvcolor::kGammaDivisor,
                    zvcolor::kGammaExponent);
}

// linearise of the components of 8-bit pixels, k / 255.0 for k = 0..255, computed once by
// linearise itself.
struct ByteLinearisation {
    double component[256];
    double linear[256];
};

const ByteLinearisation& byteLinearisation() {
    // A function-local static is initialised once even when several threads arrive together.
    static const ByteLinearisation table = [] {
        ByteLinearisation t;
        for (int k = 0; k < 256; ++k) {
            t.component[k] = k / 255.0;
            t.linear[k] = linearise(t.component[k]);
        }
        return t;
    }();
    return table;
}

// The bits of a double (std::bit_cast, which not every standard library the library builds
// with has).
inline uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// linearise, from the table for a component whose bits are those of k / 255.0 (so the same
// argument, and the same value), else computed.
inline double lineariseComponent(const ByteLinearisation& table, double component) {
    const double scaled = component * 255.0;
    // Keeps the rounded index within 0..255, and NaN fails the test.
    if (scaled >= 0 && scaled <= 255) {
        const auto k = static_cast<size_t>(scaled + 0.5);
        // Only an exact bit match may use the table. For 0.5, scaled is 127.5 and k is 128, but
        // 128 / 255 is not 0.5, so the value is computed. Negative zero also differs in bits and
        // is computed.
        if (bitsOf(table.component[k]) == bitsOf(component)) return table.linear[k];
    }
    return linearise(component);
}

} // namespace

TRColor::TRColor(const RGBColor& rgb)
    : red(rgb.red / 65535.0), green(rgb.green / 65535.0), blue(rgb.blue / 65535.0), alpha(1) {}

TRColor TRColor::CreateFromDoubles(double red, double green, double blue) {
    return TRColor(red, green, blue, 1.0);
}

TRColor TRColor::CreateFromHSVColor(const TRHSVColor& hsv) {
    return CreateFromHSVDoubles(hsv.hue, hsv.saturation, hsv.value);
}

TRColor TRColor::CreateFromHSVDoubles(double hue, double saturation, double value) {
    TRColor color;
    HSV2RGB(hue, saturation, value, color.red, color.green, color.blue);
    color.alpha = 1;
    return color;
}

// Opaque (1, 0.5, 0) packs to 0xFFFF7F00, since 127.5 truncates to 127. A component above 1 spills
// into the next channel: red 2.0 gives 510, whose ninth bit lands in alpha.
uint32_t TRColor::GetARGBBits() const {
    const uint32_t a = truncateUnsigned(alpha * 255.0);
    const uint32_t r = truncateUnsigned(red * 255.0);
    const uint32_t g = truncateUnsigned(green * 255.0);
    const uint32_t b = truncateUnsigned(blue * 255.0);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The narrowing wraps rather than saturates: 1.5 × 65535 truncates to 98302, which is stored as
// 32766.
TRColor::operator RGBColor() const {
    return RGBColor{static_cast<uint16_t>(truncateSigned(red * 65535.0)),
                    static_cast<uint16_t>(truncateSigned(green * 65535.0)),
                    static_cast<uint16_t>(truncateSigned(blue * 65535.0))};
}

// Negative zero equals zero, while a colour holding a NaN is unequal even to itself.
bool TRColor::operator==(const TRColor& other) const {
    return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
}

bool TRColor::operator!=(const TRColor& other) const {
    return !(*this == other);
}

// Alpha is dropped, so a round trip through HSV comes back opaque.
TRHSVColor TRColor::GetHSVColor() const {
    return GetHSVColorForRGBValues(red, green, blue);
}

TRHSVColor TRColor::GetHSVColorForRGBValues(double red, double green, double blue) {
    TRHSVColor hsv;
    RGB2HSV(red, green, blue, hsv.hue, hsv.saturation, hsv.value);
    return hsv;
}

TRHSVColor TRColor::GetHSVColorForRGBValues(uint8_t red, uint8_t green, uint8_t blue) {
    return GetHSVColorForRGBValues(red / 255.0, green / 255.0, blue / 255.0);
}

double TRColor::GetLuminance() const {
    const ByteLinearisation& table = byteLinearisation();
    const double r = lineariseComponent(table, red);
    const double g = lineariseComponent(table, green);
    const double b = lineariseComponent(table, blue);
    double luminance =
        r * zvcolor::kRedWeight + g * zvcolor::kGreenWeight + b * zvcolor::kBlueWeight;
    // Channels outside 0..1 can carry the weighted sum beyond either end.
    if (luminance < 0) luminance = 0;
    if (luminance > 1) luminance = 1;
    return luminance;
}

double TRColor::GetContrastWithColor(const TRColor& other) const {
    return zvcolor::contrastOfLuminances(GetLuminance(), other.GetLuminance());
}

// Lets a caller comparing many colours with one background compute that background's luminance
// once.
double TRColor::GetContrastWithLuminance(double luminance) const {
    return zvcolor::contrastOfLuminances(GetLuminance(), luminance);
}

double TRColor::GetHueDistanceFromColor(const TRHSVColor& a, const TRHSVColor& b) {
    const double d = std::fabs(a.hue - b.hue);
    if (d <= 0.5) return d;
    // More than half a turn apart, the shorter way crosses hue 0, so the smaller hue is raised by
    // one turn. Hues 0.95 and 0.05 give 1.05 - 0.95 = 0.1.
    if (a.hue <= b.hue) return (a.hue + 1) - b.hue;
    return (b.hue + 1) - a.hue;
}

bool TRColor::IsCloseToColor(const TRColor& other, double tolerance) const {
    // The negated form also rejects a NaN tolerance.
    if (!(tolerance > 0 && tolerance < 1)) return false;
    return zvcolor::isWithinTolerance(GetHSVColor(), other.GetHSVColor(), tolerance);
}

TRColor TRColor::CreateBlendedColorWithFraction(double fraction, TRColor other) const {
    // The ends return the stored colours directly, free of rounding. Between them each channel is
    // mixed separately: 0.25 of the way from black to white gives 0.25 in red, green and blue.
    if (fraction >= 1) return other;
    if (fraction <= 0) return *this;
    const double rest = 1 - fraction;
    return TRColor(other.red * fraction + rest * red, other.green * fraction + rest * green,
                   other.blue * fraction + rest * blue, other.alpha * fraction + rest * alpha);
}

// The threshold itself counts as light, and a NaN luminance counts as dark.
bool IsLightLuminance(double luminance) {
    return luminance >= zvcolor::kLightThreshold;
}
