#include <ZVUIUtil/Platform/CGImageInternal.h>
#include <ZVUIUtil/Platform/Codecs/AV1SequenceHeader.h>
#include <ZVUIUtil/Platform/Codecs/AVIFLibrary.h>
#include <ZVUIUtil/Platform/Codecs/ISOBoxes.h>
#include <ZVUIUtil/Platform/Codecs/ImageIOInternal.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace zvimageio {
namespace {

using DecoderHandle = std::unique_ptr<avifDecoder, void (*)(avifDecoder*)>;

ZVImageDecodeResult fromResult(const AVIFLibrary& avif, avifResult status,
                               const avifDecoder& decoder, const uint8_t* data, size_t size) {
    if (status == AVIF_RESULT_OUT_OF_MEMORY) throw std::bad_alloc();
    if (status == AVIF_RESULT_TRUNCATED_DATA || isoFileEndsEarly(data, size))
        return truncated("avif", "AVIF");
    std::string detail = avif.resultToString(status);
    if (decoder.diag.error[0]) detail += std::string(" (") + decoder.diag.error + ")";
    return corrupt("avif", "AVIF", detail);
}

// Whether an item of the container is larger than libavif's default limits, past which it refuses
// the file with the parse failure that it gives damaged boxes too.
bool overParseLimits(const uint8_t* data, size_t size) {
    for (const ISOExtent& extent : isoSpatialExtents(data, size))
        if (uint64_t(extent.width) * extent.height > AVIF_DEFAULT_IMAGE_SIZE_LIMIT ||
            extent.width > AVIF_DEFAULT_IMAGE_DIMENSION_LIMIT ||
            extent.height > AVIF_DEFAULT_IMAGE_DIMENSION_LIMIT)
            return true;
    return false;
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

// The frame sizes that the sequence headers of the first image's samples give: of its colour and
// alpha, or of every cell of a grid.
std::vector<AV1FrameSize> codedFrameSizes(const AVIFLibrary& avif, const avifDecoder& decoder,
                                          const uint8_t* data, size_t size) {
    avifExtent extent;
    if (avif.decoderNthImageMaxExtent(&decoder, 0, &extent) != AVIF_RESULT_OK ||
        extent.offset > size || extent.size > size - extent.offset)
        return {};
    return av1MaxFrameSizes(data + extent.offset, extent.size);
}

} // namespace

ZVImageDecodeResult decodeAVIF(const uint8_t* data, size_t size,
                               const ZVImageDecodeOptions& options) {
    std::string unavailable;
    const AVIFLibrary* library = avifLibrary(unavailable);
    if (!library) {
        ZVImageDecodeResult result = failure(ZVImageDecodeStatus::unknownFormat,
                                             "AVIF decoding is unavailable: " + unavailable);
        result.format = "avif";
        return result;
    }
    const AVIFLibrary& avif = *library;
    const DecoderHandle owned(avif.decoderCreate(), avif.decoderDestroy);
    avifDecoder* decoder = owned.get();
    if (!decoder) throw std::bad_alloc();
    decoder->maxThreads = 1;
    // libaom, the one AV1 decoder of libavif's that never prints: dav1d's log and libgav1's go to
    // the standard error stream, and libavif gives no way to turn them off.
    if (avif.codecName(AVIF_CODEC_CHOICE_AOM, AVIF_CODEC_FLAG_CAN_DECODE))
        decoder->codecChoice = AVIF_CODEC_CHOICE_AOM;
    decoder->ignoreExif = AVIF_TRUE; // the orientation comes from irot and imir
    decoder->ignoreXMP = AVIF_TRUE;
    decoder->strictFlags = AVIF_STRICT_DISABLED; // decode what viewers show
    // The container is parsed under libavif's own largest limit, so that the size it gives is
    // refused with the others' message; past that limit libavif refuses it itself.
    decoder->imageSizeLimit = AVIF_DEFAULT_IMAGE_SIZE_LIMIT;
    avifResult status = avif.decoderSetIOMemory(decoder, data, size);
    if (status == AVIF_RESULT_OK) status = avif.decoderParse(decoder);
    const auto limit = static_cast<uint32_t>(
        options.maxPixels == 0
            ? AVIF_DEFAULT_IMAGE_SIZE_LIMIT
            : std::min<uint64_t>(options.maxPixels, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
    if (status == AVIF_RESULT_BMFF_PARSE_FAILED && overParseLimits(data, size)) {
        std::string message =
            "AVIF image is over the limit of " + std::to_string(limit) + " pixels";
        if (decoder->diag.error[0]) message += std::string(" (") + decoder->diag.error + ")";
        ZVImageDecodeResult result = failure(ZVImageDecodeStatus::tooLarge, std::move(message));
        result.format = "avif";
        return result;
    }
    if (status != AVIF_RESULT_OK) return fromResult(avif, status, *decoder, data, size);

    ZVImageDecodeResult result;
    result.format = "avif";
    const avifImage* image = decoder->image;
    // The limit holds for the container's size and for every coded frame's, as the AV1 decoder
    // allocates the frame before libavif scales it to the container's size.
    const std::vector<AV1FrameSize> frames = codedFrameSizes(avif, *decoder, data, size);
    AV1FrameSize largest{image->width, image->height};
    for (const AV1FrameSize& frame : frames)
        if (uint64_t(frame.width) * frame.height > uint64_t(largest.width) * largest.height)
            largest = frame;
    if (!withinLimit(largest.width, largest.height, 4, options, "AVIF", result)) return result;
    if (isoPrimaryItemType(data, size) != "grid") { // a grid's cells are coded smaller
        for (const AV1FrameSize& frame : frames) {
            if (frame.width == image->width && frame.height == image->height) continue;
            return corrupt("avif", "AVIF",
                           "its image is " + std::to_string(frame.width) + " x " +
                               std::to_string(frame.height) + " pixels, its container says " +
                               std::to_string(image->width) + " x " +
                               std::to_string(image->height));
        }
    }
    // libavif holds the rest of the decoding to the limit too.
    decoder->imageSizeLimit = limit;
    status = avif.decoderNextImage(decoder); // the first image of a sequence
    if (status != AVIF_RESULT_OK) return fromResult(avif, status, *decoder, data, size);
    image = decoder->image;
    const size_t width = image->width, height = image->height;
    if (!withinLimit(width, height, 4, options, "AVIF", result)) return result;

    ZVPixelFrame pixels(width * height * 4);
    avifRGBImage rgb;
    avif.rgbImageSetDefaults(&rgb, image);
    rgb.depth = 8; // deeper samples are scaled
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.alphaPremultiplied = AVIF_FALSE; // premultiplied below, as the other decoders do
    // Bilinear chroma at every depth, by libavif's own conversion: libyuv's is off by up to two
    // levels, and has only nearest-neighbour chroma for 12 bits.
    rgb.chromaUpsampling = AVIF_CHROMA_UPSAMPLING_BEST_QUALITY;
    rgb.avoidLibYUV = AVIF_TRUE;
    rgb.pixels = pixels.data();
    rgb.rowBytes = static_cast<uint32_t>(width * 4);
    status = avif.imageYUVToRGB(image, &rgb);
    if (status != AVIF_RESULT_OK) return fromResult(avif, status, *decoder, data, size);

    result.orientation = orientationOf(*image);
    const bool opaque = premultiply(pixels, 3);
    CFHolder<CGColorSpace> space(
        image->icc.size > 0
            ? createSpace(std::vector<uint8_t>(image->icc.data, image->icc.data + image->icc.size),
                          3)
            : createCICPSpace(avif, image->colorPrimaries, image->transferCharacteristics));
    result.image.reset(ZVImageCreate(width, height, space.get(), std::move(pixels), opaque));
    return result;
}

} // namespace zvimageio
