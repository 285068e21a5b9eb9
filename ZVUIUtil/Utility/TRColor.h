#pragma once

#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstdint>

struct CGColor;
struct CGColorSpace;

// Three 16-bit channels, 0..65535 (65535 is full intensity); no alpha.
struct RGBColor {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    bool operator==(const RGBColor&) const = default;
};

// Hue, saturation and value, each 0..1. Hue is a fraction of a turn: 0 red, 1/6 yellow, 1/3 green,
// 1/2 cyan, 2/3 blue, 5/6 magenta; 1 is the same hue as 0.
struct TRHSVColor {
    double hue = 0;
    double saturation = 0;
    double value = 0;
};

// An sRGB colour: red, green, blue and alpha as doubles, straight (not premultiplied), nominally
// 0..1 and not clamped by the type. A plain 32-byte value; every operation is pure and thread-safe.
//
// Luminance and contrast follow the WCAG 2.0 relative-luminance and contrast-ratio definitions,
// with single-precision constants (0.03928f, 12.92f, 0.055f, 1.055f, the weights 0.2126f, 0.7152f,
// 0.0722f and the offset 0.05f) widened to double, and the written order of operations; these
// decide results at the thresholds, so white against black is 20.9999997 rather than 21.
class ZVUIUTIL_EXPORT TRColor {
public:
    double red;
    double green;
    double blue;
    double alpha;

    // Opaque black.
    constexpr TRColor() : red(0), green(0), blue(0), alpha(1) {}
    constexpr TRColor(double gray, double alpha)
        : red(gray), green(gray), blue(gray), alpha(alpha) {}
    constexpr TRColor(double red, double green, double blue)
        : red(red), green(green), blue(blue), alpha(1) {}
    constexpr TRColor(double red, double green, double blue, double alpha)
        : red(red), green(green), blue(blue), alpha(alpha) {}
    // Each channel divided by 65535.0; alpha 1.
    explicit TRColor(const RGBColor& rgb);
    // The platform colour (not consumed) in sRGB. Its components (one: grey; two: grey, alpha;
    // three: RGB; four: RGB, alpha) are taken exactly when its space equals the sRGB space of
    // CGColorSpaceGetSRGB; otherwise the colour is drawn into a one-pixel bitmap in that space and
    // read back as in ConvertColorSpace (so quantised to 1/255 and premultiplied). Null, or no sRGB
    // space: opaque black.
    explicit TRColor(const CGColor* color);

    static TRColor CreateFromDoubles(double red, double green, double blue);
    static TRColor CreateFromHSVColor(const TRHSVColor& hsv);
    static TRColor CreateFromHSVDoubles(double hue, double saturation, double value);

    // Alpha, red, green, blue from the most significant byte down; each component × 255.0
    // truncated toward zero (negative gives 0) and or-ed in without masking.
    uint32_t GetARGBBits() const;
    // Each colour component × 65535.0 truncated to a signed 32-bit integer, low 16 bits kept.
    explicit operator RGBColor() const;

    // Exact comparison of all four components; no tolerance.
    bool operator==(const TRColor& other) const;
    bool operator!=(const TRColor& other) const;

    // This colour read in `source` (an RGB space) and expressed in `target`: unchanged when the
    // spaces are equal (CFEqual); otherwise filled into a zeroed 1 × 1 premultiplied alpha-first
    // big-endian (0x4002) bitmap in `target` and read back, each component byte / 255,
    // premultiplied as the bitmap holds it. Opaque black when either space is null, the source is
    // not RGB, or the bitmap cannot be made.
    TRColor ConvertColorSpace(CGColorSpace* source, CGColorSpace* target) const;
    // A new platform colour in the sRGB space with red, green, blue, alpha exactly as stored (no
    // clamping); the caller releases it. Null when there is no sRGB space.
    [[nodiscard]] const CGColor* CreateCGColor() const;

    TRHSVColor GetHSVColor() const;
    static TRHSVColor GetHSVColorForRGBValues(double red, double green, double blue);
    static TRHSVColor GetHSVColorForRGBValues(uint8_t red, uint8_t green, uint8_t blue);

    // Relative luminance in 0..1 (alpha ignored; the sum is clamped, not the components).
    double GetLuminance() const;
    // (lighter + 0.05) / (darker + 0.05); exactly 1 for equal luminances.
    double GetContrastWithColor(const TRColor& other) const;
    // The same against a given luminance, used as passed.
    double GetContrastWithLuminance(double luminance) const;
    // Circular hue distance, 0..0.5.
    static double GetHueDistanceFromColor(const TRHSVColor& a, const TRHSVColor& b);
    // Saturation, value and (wrapped) hue each within `tolerance`; false unless 0 < tolerance < 1.
    bool IsCloseToColor(const TRColor& other, double tolerance) const;
    // `fraction` of the way from this colour toward `other`, alpha included; 1 or more gives
    // `other`, 0 or less this colour, exactly.
    TRColor CreateBlendedColorWithFraction(double fraction, TRColor other) const;

    static const TRColor kBlack;
    static const TRColor kWhite;
    static const TRColor kRed;
    static const TRColor kGreen;
    static const TRColor kBlue;
    static const TRColor kYellow;
    static const TRColor kOrange;
    static const TRColor kPurple;
    static const TRColor kCyan;
    static const TRColor kMagenta;
    static const TRColor kBrown;
    static const TRColor kClear;
    static const TRColor kGray;
    static const TRColor kDarkGray;
    static const TRColor kVeryDarkGray;
    static const TRColor kLightGray;
    static const TRColor kVeryLightGray;
    static const TRColor kNearlyWhite;
    static const TRColor kBorderGray;
};

inline constexpr TRColor TRColor::kBlack{0, 0, 0, 1};
inline constexpr TRColor TRColor::kWhite{1, 1, 1, 1};
inline constexpr TRColor TRColor::kRed{1, 0, 0, 1};
inline constexpr TRColor TRColor::kGreen{0, 1, 0, 1};
inline constexpr TRColor TRColor::kBlue{0, 0, 1, 1};
inline constexpr TRColor TRColor::kYellow{1, 1, 0, 1};
inline constexpr TRColor TRColor::kOrange{1, 127.0 / 255.0, 0, 1};
inline constexpr TRColor TRColor::kPurple{127.0 / 255.0, 0, 127.0 / 255.0, 1};
inline constexpr TRColor TRColor::kCyan{0, 1, 1, 1};
inline constexpr TRColor TRColor::kMagenta{1, 0, 1, 1};
inline constexpr TRColor TRColor::kBrown{0.6, 0.4, 0.2, 1};
inline constexpr TRColor TRColor::kClear{0, 0, 0, 0};
inline constexpr TRColor TRColor::kGray{0.5, 0.5, 0.5, 1};
inline constexpr TRColor TRColor::kDarkGray{0.333, 0.333, 0.333, 1};
inline constexpr TRColor TRColor::kVeryDarkGray{0.2, 0.2, 0.2, 1};
inline constexpr TRColor TRColor::kLightGray{0.667, 0.667, 0.667, 1};
inline constexpr TRColor TRColor::kVeryLightGray{0.75, 0.75, 0.75, 1};
inline constexpr TRColor TRColor::kNearlyWhite{0.85, 0.85, 0.85, 1};
inline constexpr TRColor TRColor::kBorderGray{197.0 / 255.0, 197.0 / 255.0, 197.0 / 255.0, 1};

// Light means a relative luminance of at least 0.18 (single precision); the one light/dark test.
ZVUIUTIL_EXPORT bool IsLightLuminance(double luminance);
