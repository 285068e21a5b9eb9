/*
 * Builds colour spaces from CICP primaries and transfer numbers and checks them by converting
 * colours into sRGB. Each curve function turns an encoded value into linear light and srgbEncode
 * turns that into an sRGB value, so a grey v is expected at srgbEncode(toLinear(v)). The expected
 * numbers thus come from formulas here, not from the conversion under test.
 */
#include <ZVUIUtil/Platform/CGColorMatching.h>
#include <ZVUIUtil/Platform/Codecs/AVIFLibrary.h>
#include <ZVUIUtil/Platform/Codecs/ImageIOInternal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Throws the loader's error text instead of returning null, so a test without the library fails
// with the reason.
const zvimageio::AVIFLibrary& avif() {
    std::string error;
    const zvimageio::AVIFLibrary* library = zvimageio::avifLibrary(error);
    if (!library) throw std::runtime_error(error);
    return *library;
}

double srgbEncode(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// The inverse of a camera curve: a power above a linear segment.
double bt709(double v) {
    // Signal 0.05 lies below the knee and gives 0.05 / 4.5 = 0.011; the test's other samples take
    // the power.
    return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45);
}
double smpte240(double v) {
    return v < 4 * 0.0228 ? v / 4 : std::pow((v + 0.1115) / 1.1115, 1 / 0.45);
}
double srgbDecode(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// A grey of each transfer, through primaries of D65 white, matched into sRGB: the transfer's
// curve to linear light, computed here from its definition.
TEST(ImageIOCICP, TransfersAreTheirCurvesToLinearLight) {
    struct Case {
        uint16_t primaries, transfer;
        double (*toLinear)(double);
    };
    const Case cases[] = {
        {1, 1, bt709},
        {9, 14, bt709},
        {5, 6, bt709},
        {6, 7, smpte240},
        {1, 4, [](double v) { return std::pow(v, 2.2); }},
        {1, 5, [](double v) { return std::pow(v, 2.8); }},
        {12, 8, [](double v) { return v; }},
        {9, 13, srgbDecode},
        {1, 11, srgbDecode}, // no curve here: sRGB's
        {9, 16,
         [](double v) {
             const double p = std::pow(v, 4096 / (2523.0 * 128));
             const double c1 = 3424 / 4096.0, c2 = 2413 / 4096.0 * 32, c3 = 2392 / 4096.0 * 32;
             // The power is a fraction of 10000 cd/m², rescaled so that 203 becomes 1: signal 0.5
             // gives about 92, or 0.45, while 0.8 and 0.95 clip to 1. The max keeps pow off a
             // negative base, which would give NaN.
             return std::min(1.0, std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 16384 / 2610.0) *
                                      10000 / 203);
         }},
        {9, 18,
         [](double v) {
             const double a = 0.17883277, b = 0.28466892, c = 0.55991073;
             const auto scene = [&](double e) {
                 return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
             };
             // Signal 0.75 is white: scene(0.75) is about 0.265, so 0.5 gives 0.0833 / 0.265 =
             // 0.31 and higher samples than 0.75 clip to 1.
             return std::min(1.0, scene(v) / scene(0.75));
         }},
    };
    CFHolder<CGColorSpace> srgb(ZVColorSpaceCreateSRGB());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.primaries) + "/" + std::to_string(c.transfer));
        CFHolder<CGColorSpace> space(zvimageio::createCICPSpace(avif(), c.primaries, c.transfer));
        ASSERT_EQ(CGColorSpaceGetModel(space.get()), kCGColorSpaceModelRGB);
        const auto transform =
            ZVColorTransformGet(space.get(), srgb.get(), ZVColorPrecision::float64);
        ASSERT_TRUE(transform);
        for (double v : {0.05, 0.3, 0.5, 0.8, 0.95}) {
            const double in[3] = {v, v, v};
            double out[3];
            transform->convert(in, out);
            // Grey must stay grey, so the three components share one expected value; 2e-3 is about
            // half an 8-bit step.
            for (double component : out)
                EXPECT_NEAR(component, srgbEncode(c.toLinear(v)), 2e-3) << v;
        }
    }
}

// sRGB and unspecified primaries and transfers are device RGB; other primaries give other colours.
TEST(ImageIOCICP, SRGBIsDeviceRGBAndPrimariesCount) {
    CFHolder<CGColorSpace> device(CGColorSpaceCreateDeviceRGB());
    for (const auto& [primaries, transfer] : {std::pair{1, 13}, {2, 2}, {1, 2}, {2, 13}}) {
        CFHolder<CGColorSpace> space(
            zvimageio::createCICPSpace(avif(), uint16_t(primaries), uint16_t(transfer)));
        EXPECT_TRUE(CFEqual(space.get(), device.get())) << primaries << "/" << transfer;
    }
    // Linear BT.2020 green is outside sRGB: its red goes below 0 (clipped) and green stays full.
    CFHolder<CGColorSpace> wide(zvimageio::createCICPSpace(avif(), 9, 8));
    CFHolder<CGColorSpace> srgb(ZVColorSpaceCreateSRGB());
    const auto transform = ZVColorTransformGet(wide.get(), srgb.get(), ZVColorPrecision::float64);
    ASSERT_TRUE(transform);
    const double green[3] = {0, 0.5, 0};
    double out[3];
    transform->convert(green, out);
    EXPECT_LT(out[0], 0.01);
    // With the primaries ignored, green would stay at srgbEncode(0.5), about 0.735; the conversion
    // from BT.2020 raises linear green to about 0.57, so it must land higher.
    EXPECT_GT(out[1], srgbEncode(0.5));
}

} // namespace
