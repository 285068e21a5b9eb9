/*
 * Turns the colour primaries and transfer characteristic numbers of an AVIF image into a colour
 * space, for images without an ICC profile. toneCurve() gives the decoding curve,
 * createCICPSpace() combines it with the primaries and white point into an lcms RGB profile, and
 * the serialized profile goes to createSpace(). The pair that amounts to sRGB skips all this.
 * Failures to build the curve or the profile are thrown as std::bad_alloc.
 */
#include <ZVUIUtil/Platform/Codecs/AVIFLibrary.h>
#include <ZVUIUtil/Platform/Codecs/ImageIOInternal.h>

#include <avif/avif.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

namespace zvimageio {
namespace {

using CurveHandle = std::unique_ptr<cmsToneCurve, void (*)(cmsToneCurve*)>;

// The curve from coded values to linear light of a transfer characteristic; high dynamic range
// transfers map their reference white (203 cd/m² for PQ, 75 % for HLG) to 1 and clip above.
CurveHandle toneCurve(avifTransferCharacteristics transfer) {
    const auto parametric = [](cmsInt32Number type, std::initializer_list<cmsFloat64Number> p) {
        return CurveHandle(cmsBuildParametricToneCurve(nullptr, type, std::data(p)),
                           cmsFreeToneCurve);
    };
    // Samples a function at 4096 evenly spaced points. Dividing by kEntries - 1 puts the last
    // sample at exactly 1.0, and the clamp cuts off results above reference white. The parameter
    // is a plain function pointer, so the lambdas passed in cannot capture.
    const auto tabulated = [](double (*toLinear)(double)) {
        constexpr size_t kEntries = 4096;
        std::vector<cmsFloat32Number> values(kEntries);
        for (size_t i = 0; i < kEntries; ++i)
            values[i] = static_cast<cmsFloat32Number>(
                std::clamp(toLinear(double(i) / (kEntries - 1)), 0.0, 1.0));
        return CurveHandle(cmsBuildTabulatedToneCurveFloat(nullptr, kEntries, values.data()),
                           cmsFreeToneCurve);
    };
    switch (transfer) {
    case AVIF_TRANSFER_CHARACTERISTICS_BT709:
    case AVIF_TRANSFER_CHARACTERISTICS_BT601:
    case AVIF_TRANSFER_CHARACTERISTICS_BT2020_10BIT:
    case AVIF_TRANSFER_CHARACTERISTICS_BT2020_12BIT: // the inverse of the camera curve
        // lcms type 4 takes gamma, a, b, c, d: (a * x + b) ^ gamma from d upwards, c * x below.
        // The pieces meet at d: 0.081 / 4.5 = 0.018, and ((0.081 + 0.099) / 1.099) ^ (1 / 0.45) is
        // about 0.018 too.
        return parametric(4, {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081});
    case AVIF_TRANSFER_CHARACTERISTICS_SMPTE240:
        return parametric(4, {1 / 0.45, 1 / 1.1115, 0.1115 / 1.1115, 1 / 4.0, 4 * 0.0228});
    case AVIF_TRANSFER_CHARACTERISTICS_BT470M:
        return parametric(1, {2.2});
    case AVIF_TRANSFER_CHARACTERISTICS_BT470BG:
        return parametric(1, {2.8});
    case AVIF_TRANSFER_CHARACTERISTICS_LINEAR:
        return parametric(1, {1.0});
    case AVIF_TRANSFER_CHARACTERISTICS_SMPTE428:
        // Full code gives 52.37 / 48, about 1.09, which the clamp brings to 1.
        return tabulated([](double v) { return std::pow(v, 2.6) * 52.37 / 48.0; });
    case AVIF_TRANSFER_CHARACTERISTICS_SMPTE2084:
        return tabulated([](double v) {
            constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
            constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
            const double p = std::pow(v, 1 / m2);
            // For small v, p is below c1, and without the max a negative base under a fractional
            // power would give NaN. The divisor stays positive as p is at most 1 and c2 exceeds
            // c3. Code 1.0 gives 10000 / 203, about 49, clipped to 1.
            return std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1) * 10000 / 203;
        });
    case AVIF_TRANSFER_CHARACTERISTICS_HLG:
        return tabulated([](double v) {
            constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
            const auto scene = [&](double e) {
                return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
            };
            // scene(0.75) is about 0.265, so code 0.5 gives 0.0833 / 0.265, about 0.31, and codes
            // above 0.75 clip.
            return scene(v) / scene(0.75);
        });
    default: // sRGB, unspecified, and the rest
        return parametric(4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
    }
}

} // namespace

CGColorSpaceRef createCICPSpace(const AVIFLibrary& avif, uint16_t primaries, uint16_t transfer) {
    const bool srgbPrimaries =
        primaries == AVIF_COLOR_PRIMARIES_BT709 || primaries == AVIF_COLOR_PRIMARIES_UNSPECIFIED;
    const bool srgbTransfer = transfer == AVIF_TRANSFER_CHARACTERISTICS_SRGB ||
                              transfer == AVIF_TRANSFER_CHARACTERISTICS_UNSPECIFIED;
    // Both must match: BT.709 primaries with a PQ transfer, for example, still need a profile of
    // their own.
    if (srgbPrimaries && srgbTransfer) return createSpace({}, 3);
    float xy[8];
    avif.colorPrimariesGetValues(primaries, xy);
    // The values come as x, y pairs for red, green, blue and then white.
    const cmsCIExyY white{xy[6], xy[7], 1.0};
    const cmsCIExyYTRIPLE rgb{{xy[0], xy[1], 1.0}, {xy[2], xy[3], 1.0}, {xy[4], xy[5], 1.0}};
    const CurveHandle curve = toneCurve(transfer);
    if (!curve) throw std::bad_alloc();
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    const std::unique_ptr<void, cmsBool (*)(cmsHPROFILE)> profile(
        cmsCreateRGBProfile(&white, &rgb, curves), cmsCloseProfile);
    cmsUInt32Number size = 0;
    // The first call, without a buffer, just reports the size that the second one needs.
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size)) throw std::bad_alloc();
    std::vector<uint8_t> icc(size);
    if (!cmsSaveProfileToMem(profile.get(), icc.data(), &size)) throw std::bad_alloc();
    return createSpace(icc, 3);
}

} // namespace zvimageio
