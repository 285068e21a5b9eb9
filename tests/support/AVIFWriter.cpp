/*
 * Encodes 8-bit RGBA frames as an AVIF file in memory with libavif. Each frame is first converted
 * into a YUV image carrying the file's colour description and transforms; the images are then
 * added to one encoder as grid cells, a still or a sequence, and the finished output is copied
 * into the returned bytes. Failed libavif calls that pass through check end as exceptions.
 */
#include "AVIFWriter.h"

#include <avif/avif.h>

#include <memory>
#include <stdexcept>

namespace zvtest {
namespace {

void check(avifResult result) {
    if (result != AVIF_RESULT_OK) throw std::runtime_error(avifResultToString(result));
}

using ImageHandle = std::unique_ptr<avifImage, void (*)(avifImage*)>;

// The pixels must hold width * height * 4 bytes, as only the row size is passed on.
ImageHandle makeImage(const AVIFFile& file, const Bytes& rgba) {
    // Values other than 420 and 422 fall back to 4:4:4.
    const avifPixelFormat format = file.chroma == 420   ? AVIF_PIXEL_FORMAT_YUV420
                                   : file.chroma == 422 ? AVIF_PIXEL_FORMAT_YUV422
                                                        : AVIF_PIXEL_FORMAT_YUV444;
    ImageHandle image(avifImageCreate(file.width, file.height, uint32_t(file.depth), format),
                      avifImageDestroy);
    if (!image) throw std::bad_alloc();
    image->colorPrimaries = file.primaries;
    image->transferCharacteristics = file.transfer;
    // Set before the conversion below, which reads the matrix and the range. Identity stores the
    // RGB channels without mixing them, and libavif takes it only without chroma subsampling.
    image->matrixCoefficients =
        file.lossless ? uint16_t{AVIF_MATRIX_COEFFICIENTS_IDENTITY} : file.matrix;
    image->yuvRange = AVIF_RANGE_FULL;
    if (!file.icc.empty()) avifImageSetProfileICC(image.get(), file.icc.data(), file.icc.size());
    // 0 is a real setting that still marks the transform as present; only a negative value leaves
    // it out.
    if (file.rotation >= 0) {
        image->transformFlags |= AVIF_TRANSFORM_IROT;
        image->irot.angle = uint8_t(file.rotation);
    }
    if (file.mirror >= 0) {
        image->transformFlags |= AVIF_TRANSFORM_IMIR;
        image->imir.mode = uint8_t(file.mirror);
    }
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    rgb.depth = 8;
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.ignoreAlpha = file.alpha ? AVIF_FALSE : AVIF_TRUE;
    // The conversion to YUV only reads the pixels; the field is not const because the same struct
    // also serves decoding.
    rgb.pixels = const_cast<uint8_t*>(rgba.data());
    rgb.rowBytes = file.width * 4;
    check(avifImageAllocatePlanes(image.get(), file.alpha ? AVIF_PLANES_ALL : AVIF_PLANES_YUV));
    check(avifImageRGBToYUV(image.get(), &rgb));
    return image;
}

} // namespace

Bytes writeAVIF(const AVIFFile& file) {
    const std::unique_ptr<avifEncoder, void (*)(avifEncoder*)> encoder(avifEncoderCreate(),
                                                                       avifEncoderDestroy);
    if (!encoder) throw std::bad_alloc();
    encoder->maxThreads = 1;
    encoder->speed = AVIF_SPEED_FASTEST;
    const int quantizer = file.lossless ? AVIF_QUANTIZER_LOSSLESS : 10;
    // Equal limits pin the quantizer, so the encoder cannot choose its own. Alpha is kept lossless
    // in either mode.
    encoder->minQuantizer = encoder->maxQuantizer = quantizer;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
    std::vector<ImageHandle> images;
    for (const Bytes& rgba : file.frames)
        images.push_back(makeImage(file, rgba));
    if (file.grid) {
        // Borrowed pointers: the handles in images stay the owners.
        std::vector<const avifImage*> cells;
        for (const ImageHandle& image : images)
            cells.push_back(image.get());
        check(avifEncoderAddImageGrid(encoder.get(), uint32_t(cells.size()), 1, cells.data(),
                                      AVIF_ADD_IMAGE_FLAG_SINGLE));
    } else {
        // A lone image is flagged as a still; without the flag the images become frames, each
        // lasting one timescale unit.
        const avifAddImageFlags flags =
            images.size() == 1 ? AVIF_ADD_IMAGE_FLAG_SINGLE : AVIF_ADD_IMAGE_FLAG_NONE;
        for (const ImageHandle& image : images)
            check(avifEncoderAddImage(encoder.get(), image.get(), 1, flags));
    }
    avifRWData output = AVIF_DATA_EMPTY;
    check(avifEncoderFinish(encoder.get(), &output));
    // The buffer belongs to libavif, so it is copied before avifRWDataFree releases it.
    Bytes out(output.data, output.data + output.size);
    avifRWDataFree(&output);
    return out;
}

} // namespace zvtest
