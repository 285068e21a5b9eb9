#include <ZVUIUtil/Platform/ImageIOInternal.h>
#include <ZVUIUtil/Platform/ZVPixelBuffer.h>

#include <avif/avif.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace zvimageio {
namespace {

using DecoderHandle = std::unique_ptr<avifDecoder, void (*)(avifDecoder*)>;

ZVImageDecodeResult fromResult(avifResult status, const avifDecoder& decoder) {
    if (status == AVIF_RESULT_OUT_OF_MEMORY) throw std::bad_alloc();
    ZVImageDecodeResult result;
    result.format = "avif";
    result.status = ZVImageDecodeStatus::corrupt;
    if (status == AVIF_RESULT_TRUNCATED_DATA) {
        result.message = "AVIF data is truncated";
        return result;
    }
    result.message = std::string("AVIF data is corrupt: ") + avifResultToString(status);
    if (decoder.diag.error[0]) result.message += std::string(" (") + decoder.diag.error + ")";
    return result;
}

// The orientation of the MIAF transforms, the rotation (irot, anticlockwise quarter turns) applied
// before the mirror (imir: mode 0 exchanges top and bottom, mode 1 left and right).
int orientationOf(const avifImage& image) {
    static constexpr int kOrientation[3][4] = {
        {1, 8, 3, 6}, // no mirror
        {4, 5, 2, 7}, // top and bottom exchanged
        {2, 7, 4, 5}, // left and right exchanged
    };
    const size_t turns = image.transformFlags & AVIF_TRANSFORM_IROT ? image.irot.angle & 3 : 0;
    const size_t mirror =
        image.transformFlags & AVIF_TRANSFORM_IMIR ? 1 + (image.imir.mode & 1) : 0;
    return kOrientation[mirror][turns];
}

using CurveHandle = std::unique_ptr<cmsToneCurve, void (*)(cmsToneCurve*)>;

// The curve from coded values to linear light of a transfer characteristic; high dynamic range
// transfers map their reference white (203 cd/m² for PQ, 75 % for HLG) to 1 and clip above.
CurveHandle toneCurve(avifTransferCharacteristics transfer) {
    const auto parametric = [](cmsInt32Number type, std::initializer_list<cmsFloat64Number> p) {
        return CurveHandle(cmsBuildParametricToneCurve(nullptr, type, std::data(p)),
                           cmsFreeToneCurve);
    };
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
        return parametric(4, {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081});
    case AVIF_TRANSFER_CHARACTERISTICS_SMPTE240:
        return parametric(4, {1 / 0.45, 1 / 1.1115, 0.1115 / 1.1115, 1 / 4.0, 0.0913});
    case AVIF_TRANSFER_CHARACTERISTICS_BT470M:
        return parametric(1, {2.2});
    case AVIF_TRANSFER_CHARACTERISTICS_BT470BG:
        return parametric(1, {2.8});
    case AVIF_TRANSFER_CHARACTERISTICS_LINEAR:
        return parametric(1, {1.0});
    case AVIF_TRANSFER_CHARACTERISTICS_SMPTE428:
        return tabulated([](double v) { return std::pow(v, 2.6) * 52.37 / 48.0; });
    case AVIF_TRANSFER_CHARACTERISTICS_SMPTE2084:
        return tabulated([](double v) {
            constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
            constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
            const double p = std::pow(v, 1 / m2);
            return std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1) * 10000 / 203;
        });
    case AVIF_TRANSFER_CHARACTERISTICS_HLG:
        return tabulated([](double v) {
            constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
            const auto scene = [&](double e) {
                return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
            };
            return scene(v) / scene(0.75);
        });
    default: // sRGB, unspecified, and the rest
        return parametric(4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
    }
}

// The space of colour primaries and a transfer: none (device RGB, which matches as sRGB) for
// sRGB and unspecified ones, else an RGB profile built from them.
CGColorSpaceRef createCICPSpace(avifColorPrimaries primaries,
                                avifTransferCharacteristics transfer) {
    const bool srgbPrimaries =
        primaries == AVIF_COLOR_PRIMARIES_BT709 || primaries == AVIF_COLOR_PRIMARIES_UNSPECIFIED;
    const bool srgbTransfer = transfer == AVIF_TRANSFER_CHARACTERISTICS_SRGB ||
                              transfer == AVIF_TRANSFER_CHARACTERISTICS_UNSPECIFIED;
    if (srgbPrimaries && srgbTransfer) return createSpace({}, 3);
    float xy[8];
    avifColorPrimariesGetValues(primaries, xy);
    const cmsCIExyY white{xy[6], xy[7], 1.0};
    const cmsCIExyYTRIPLE rgb{{xy[0], xy[1], 1.0}, {xy[2], xy[3], 1.0}, {xy[4], xy[5], 1.0}};
    const CurveHandle curve = toneCurve(transfer);
    if (!curve) throw std::bad_alloc();
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    const std::unique_ptr<void, cmsBool (*)(cmsHPROFILE)> profile(
        cmsCreateRGBProfile(&white, &rgb, curves), cmsCloseProfile);
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size)) throw std::bad_alloc();
    std::vector<uint8_t> icc(size);
    if (!cmsSaveProfileToMem(profile.get(), icc.data(), &size)) throw std::bad_alloc();
    return createSpace(icc, 3);
}

} // namespace

ZVImageDecodeResult decodeAVIF(const uint8_t* data, size_t size,
                               const ZVImageDecodeOptions& options) {
    const DecoderHandle owned(avifDecoderCreate(), avifDecoderDestroy);
    avifDecoder* decoder = owned.get();
    if (!decoder) throw std::bad_alloc();
    decoder->maxThreads = 1;
    decoder->ignoreExif = AVIF_TRUE; // the orientation comes from irot and imir
    decoder->ignoreXMP = AVIF_TRUE;
    decoder->strictFlags = AVIF_STRICT_DISABLED; // decode what viewers show
    // The container is parsed under libavif's own largest limit, so that the size it gives is
    // refused with the others' message; past that limit libavif refuses it itself.
    decoder->imageSizeLimit = AVIF_DEFAULT_IMAGE_SIZE_LIMIT;
    avifResult status = avifDecoderSetIOMemory(decoder, data, size);
    if (status == AVIF_RESULT_OK) status = avifDecoderParse(decoder);
    const auto limit = static_cast<uint32_t>(
        options.maxPixels == 0
            ? AVIF_DEFAULT_IMAGE_SIZE_LIMIT
            : std::min<uint64_t>(options.maxPixels, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
    if (status != AVIF_RESULT_OK && std::strstr(decoder->diag.error, "dimensions are too large")) {
        ZVImageDecodeResult result =
            failure(ZVImageDecodeStatus::tooLarge, "AVIF image is over the limit of " +
                                                       std::to_string(limit) + " pixels (" +
                                                       decoder->diag.error + ")");
        result.format = "avif";
        return result;
    }
    if (status != AVIF_RESULT_OK) return fromResult(status, *decoder);

    ZVImageDecodeResult result;
    result.format = "avif";
    const avifImage* image = decoder->image;
    if (!withinLimit(image->width, image->height, 4, options, "AVIF", result)) return result;
    // The AV1 decoder refuses a frame whose own header claims more than the limit.
    decoder->imageSizeLimit = limit;
    status = avifDecoderNextImage(decoder); // the first image of a sequence
    if (status != AVIF_RESULT_OK) return fromResult(status, *decoder);
    image = decoder->image;
    const size_t width = image->width, height = image->height;
    if (!withinLimit(width, height, 4, options, "AVIF", result)) return result;

    std::vector<uint8_t> pixels;
    ZVReservePixelBuffer(pixels, width * height * 4);
    pixels.resize(width * height * 4);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.depth = 8; // deeper samples are scaled
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.alphaPremultiplied = AVIF_FALSE; // premultiplied below, as the other decoders do
    rgb.pixels = pixels.data();
    rgb.rowBytes = static_cast<uint32_t>(width * 4);
    status = avifImageYUVToRGB(image, &rgb);
    if (status != AVIF_RESULT_OK) return fromResult(status, *decoder);

    result.orientation = orientationOf(*image);
    const bool opaque = premultiply(pixels, 3);
    CFHolder<CGColorSpace> space(
        image->icc.size > 0
            ? createSpace(std::vector<uint8_t>(image->icc.data, image->icc.data + image->icc.size),
                          3)
            : createCICPSpace(image->colorPrimaries, image->transferCharacteristics));
    result.image.reset(ZVImageCreate(width, height, space.get(), std::move(pixels), opaque));
    return result;
}

} // namespace zvimageio
