#include <ZVUIService/ImageAnalysis.h>

#include <ZVUIService/Thumbnail.h>

#include <ZVUIUtil/Image/UIImageAdditions.h>
#include <ZVUIUtil/Image/ZVUIImageColorAnalyzer.h>
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/ImageIO.h>
#include <ZVUIUtil/Platform/UIImage.h>
#include <ZVUIUtil/Utility/AnalyzedImageColors.h>
#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace zvui {
namespace {

// The upright image scaled to fit thumbnailSide (never enlarged), in sRGB, straight alpha.
Thumbnail makeThumbnail(CGImageRef upright, uint32_t side) {
    Thumbnail thumbnail;
    const size_t width = CGImageGetWidth(upright);
    const size_t height = CGImageGetHeight(upright);
    if (width == 0 || height == 0 || side == 0) return thumbnail;
    const double scale =
        std::min(1.0, static_cast<double>(side) / static_cast<double>(std::max(width, height)));
    const auto w =
        static_cast<uint32_t>(std::max(1.0, std::round(static_cast<double>(width) * scale)));
    const auto h =
        static_cast<uint32_t>(std::max(1.0, std::round(static_cast<double>(height) * scale)));
    CFHolder<CGContext> context(CGBitmapContextCreate(
        nullptr, w, h, 8, size_t{w} * 4, CGColorSpaceGetSRGB(), kCGImageAlphaPremultipliedLast));
    if (!context) return thumbnail;
    CGContextDrawImage(context.get(),
                       CGRect{{0, 0}, {static_cast<double>(w), static_cast<double>(h)}}, upright);
    const auto* pixels = static_cast<const uint8_t*>(CGBitmapContextGetData(context.get()));
    thumbnail.width = w;
    thumbnail.height = h;
    thumbnail.rgba.resize(size_t{w} * h * 4);
    for (size_t i = 0; i < size_t{w} * h; ++i) {
        const uint8_t* p = pixels + i * 4;
        uint8_t* q = thumbnail.rgba.data() + i * 4;
        const unsigned alpha = p[3];
        for (int c = 0; c < 3; ++c) {
            q[c] = alpha == 0
                       ? 0
                       : static_cast<uint8_t>(std::min(255u, (p[c] * 255u + alpha / 2) / alpha));
        }
        q[3] = static_cast<uint8_t>(alpha);
    }
    return thumbnail;
}

// The analysis bitmap of the image's square version, or null with the reason in `error`.
CGContextRef analysisBitmap(const std::shared_ptr<UIImage>& image, bool squareCanvas,
                            std::string& error) {
    ZVUIAnalysisBitmap bitmap;
    if (!squareCanvas) {
        bitmap = ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfImage(image);
    } else if (const std::shared_ptr<UIImage> square = ZVUIAdditions::zv_squareImage(image)) {
        bitmap = ZVUIImageColorAnalyzer::analysisBitmapForImage(square);
    } else {
        // zv_squareImage gives no reason: a decoded image has no square version when its canvas
        // is past the image-context limit.
        bitmap.failure = ZVUIAnalysisBitmapFailure::tooLarge;
    }
    if (bitmap.failure == ZVUIAnalysisBitmapFailure::tooLarge)
        error = "its square version cannot be made (too large for an image context)";
    else if (!bitmap)
        error = "it cannot be drawn into the analysis bitmap";
    return bitmap.context.release();
}

// The loaded image, or null with the loader's status and reason in `report`: for a file that was
// not read, the reading's reason without the path.
std::shared_ptr<UIImage> takeLoadedImage(UIImageLoadResult loaded, ImageReport& report) {
    if (loaded && loaded.image) return std::move(loaded.image);
    report.status = decodeFailure(loaded.status);
    if (!loaded.readMessage.empty())
        report.error = std::move(loaded.readMessage);
    else
        report.error = loaded.message.empty() ? "cannot be decoded" : std::move(loaded.message);
    return nullptr;
}

} // namespace

uint64_t defaultMaxPixels() {
    return kZVImageDefaultMaxPixels;
}

ImageReport analyzeImageFile(const std::string& path, const AnalysisOptions& options,
                             std::string* thumbnailURI) {
    ImageReport report;
    report.file = path;
    ZVImageDecodeOptions decodeOptions;
    decodeOptions.maxPixels = options.maxPixels;
    if (const auto image =
            takeLoadedImage(UIImage::loadContentsOfFile(path, decodeOptions), report))
        analyzeDecodedImage(image, options, report, thumbnailURI);
    return report;
}

std::shared_ptr<UIImage> decodeForReport(const uint8_t* data, size_t size,
                                         const AnalysisOptions& options, ImageReport& report) {
    ZVImageDecodeOptions decodeOptions;
    decodeOptions.maxPixels = options.maxPixels;
    return takeLoadedImage(UIImage::loadData(data, size, decodeOptions), report);
}

void analyzeDecodedImage(const std::shared_ptr<UIImage>& image, const AnalysisOptions& options,
                         ImageReport& report, std::string* thumbnailURI) {
    const CGSize size = image->size();
    report.width = static_cast<uint64_t>(std::llround(size.width * image->scale()));
    report.height = static_cast<uint64_t>(std::llround(size.height * image->scale()));

    // The square version has side x side pixels; the pixel limit bounds it as it bounds the image,
    // so that a long thin image cannot take gigabytes.
    const uint64_t side = std::max(report.width, report.height);
    if (options.maxPixels != 0 && report.width != report.height &&
        (side > UINT32_MAX || side * side > options.maxPixels)) {
        report.status = ReportStatus::tooLarge;
        report.error = "too large: its square version would have " + std::to_string(side) + " x " +
                       std::to_string(side) + " pixels, more than the limit of " +
                       std::to_string(options.maxPixels) + " (--max-pixels)";
        return;
    }
    const CFHolder<CGContext> context(analysisBitmap(image, options.squareCanvas, report.error));
    if (!context) {
        report.status = ReportStatus::failedAfterDecoding;
        return;
    }
    if (!AnalyzeImagePlease(context.get(), report.colors, report.dominantColors)) {
        report.status = ReportStatus::failedAfterDecoding;
        report.error = "the analysis engine declined it";
        return;
    }

    if (thumbnailURI) {
        const CFHolder<CGImage> upright(ZVImageCreateUpright(
            image->CGImage(), UIImageOrientationToEXIF(image->imageOrientation())));
        if (upright) {
            // Encoded here, on the worker thread, so that only the compressed form is kept.
            *thumbnailURI = thumbnailDataURI(makeThumbnail(upright.get(), options.thumbnailSide));
        }
    }
}

} // namespace zvui
