/*
 * Analyses an image held in memory, given either as the bytes of an encoded file or as raw pixels.
 * Both entry points apply the pixel limit while making a UIImage, then share analyzeDecodedImage,
 * which squares the image, draws it into a bitmap and runs the engine on that. Each step that
 * fails puts its reason in report.error and ends the analysis, so a later step can rely on the
 * earlier ones.
 */
#include "InMemoryAnalysis.h"

#include <ZVUIUtil/Image/UIImageAdditions.h>
#include <ZVUIUtil/Image/ZVUIImageColorAnalyzer.h>
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/CGColorSpace.h>
#include <ZVUIUtil/Platform/UIImage.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zvui {
namespace {

// The steps of analyzeImageFile after decoding: size, square version, analysis bitmap, engine.
void analyzeDecodedImage(const std::shared_ptr<UIImage>& image, ImageReport& report,
                         const AnalysisOptions& options) {
    // size() is in points; times the scale it gives pixels, rounded to whole ones.
    const CGSize size = image->size();
    report.width = static_cast<uint64_t>(std::llround(size.width * image->scale()));
    report.height = static_cast<uint64_t>(std::llround(size.height * image->scale()));
    // The square version has the longer side both ways, so a long thin image can pass the limit at
    // decoding and exceed it here: 10000 x 100 is 1 million pixels, its square 100 million. An
    // image that is square already gains nothing and is not checked again. The test against
    // UINT32_MAX comes first because side * side could otherwise overflow 64 bits.
    const uint64_t side = std::max(report.width, report.height);
    if (options.maxPixels != 0 && report.width != report.height &&
        (side > UINT32_MAX || side * side > options.maxPixels)) {
        report.status = ZVImageDecodeStatus::tooLarge;
        report.error = "too large: its square version would have " + std::to_string(side) + " x " +
                       std::to_string(side) + " pixels, more than the limit of " +
                       std::to_string(options.maxPixels) + " (--max-pixels)";
        return;
    }
    const std::shared_ptr<UIImage> square = ZVUIAdditions::zv_squareImage(image);
    if (!square) {
        report.error = "its square version cannot be made (too large for an image context)";
        return;
    }
    const CFHolder<CGContext> context(ZVUIImageColorAnalyzer::createContextForImage(square));
    if (!context) {
        report.error = "it cannot be drawn into the analysis bitmap";
        return;
    }
    if (!AnalyzeImagePlease(context.get(), report.colors)) {
        report.error = "the analysis engine declined it";
    }
}

} // namespace

ImageReport analyzeImageData(const uint8_t* data, size_t size, const std::string& name,
                             const AnalysisOptions& options) {
    ImageReport report;
    report.file = name;
    ZVImageDecodeOptions decodeOptions;
    decodeOptions.maxPixels = options.maxPixels;
    const UIImageLoadResult loaded = UIImage::loadData(data, size, decodeOptions);
    if (!loaded || !loaded.image) {
        report.status = loaded.status;
        report.error = loaded.message.empty() ? "cannot be decoded" : loaded.message;
        return report;
    }
    analyzeDecodedImage(loaded.image, report, options);
    return report;
}

ImageReport analyzeImagePixels(const uint8_t* pixels, size_t width, size_t height, size_t channels,
                               const std::string& name, const AnalysisOptions& options) {
    ImageReport report;
    report.file = name;
    // Dividing the limit avoids a product that could overflow. With a limit of 10 and height 3 the
    // quotient is 3, so width 3 (9 pixels) passes and width 4 (12) is refused. A height of 0 must
    // skip the division.
    if (options.maxPixels != 0 && height != 0 && width > options.maxPixels / height) {
        report.status = ZVImageDecodeStatus::tooLarge;
        report.error = "image of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels is over the limit of " + std::to_string(options.maxPixels) +
                       " pixels";
        return report;
    }
    const CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceRGB());
    CFHolder<CGImage> cgImage;
    // Four channels are used as they are, with rows of width * 4 bytes and no padding, and alpha
    // last.
    if (channels == 4) {
        cgImage.reset(
            CGImageCreate(width, height, 8, 32, width * 4, space.get(), kCGImageAlphaLast, pixels));
    } else {
        // Any other channel count is read as three bytes a pixel, so the caller must pass 3 or 4.
        // Each pixel is widened to four bytes: pixel 1 moves from bytes 3-5 to bytes 4-6, and byte
        // 7 keeps the filler 255, which the image format skips.
        std::vector<uint8_t> rgba(width * height * 4, 255);
        for (size_t i = 0; i < width * height; ++i)
            std::copy_n(pixels + i * 3, 3, rgba.begin() + static_cast<std::ptrdiff_t>(i * 4));
        cgImage.reset(CGImageCreate(width, height, 8, 32, width * 4, space.get(),
                                    kCGImageAlphaNoneSkipLast, rgba.data()));
    }
    const std::shared_ptr<UIImage> image =
        UIImage::imageWithCGImage(cgImage.get(), 1.0, UIImageOrientationUp);
    if (!image) {
        report.error = "the pixels cannot be made into an image";
        return report;
    }
    analyzeDecodedImage(image, report, options);
    return report;
}

} // namespace zvui
