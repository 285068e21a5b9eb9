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
    static const std::string kNoSquareVersion =
        "its square version cannot be made (too large for an image context)";
    static const std::string kNoBitmap = "it cannot be drawn into the analysis bitmap";
    if (squareCanvas) {
        const std::shared_ptr<UIImage> square = ZVUIAdditions::zv_squareImage(image);
        if (!square) {
            error = kNoSquareVersion;
            return nullptr;
        }
        CGContextRef context = ZVUIImageColorAnalyzer::createContextForImage(square);
        if (!context) error = kNoBitmap;
        return context;
    }
    CGContextRef context = ZVUIImageColorAnalyzer::createContextForSquareVersionOfImage(image);
    if (!context) {
        const CGSize size = image->size();
        const double side = std::max(size.width, size.height) * image->scale();
        error = !ZVUIAdditions::zv_isSquare(image) &&
                        side * side > static_cast<double>(kUIGraphicsMaxImageContextPixels)
                    ? kNoSquareVersion
                    : kNoBitmap;
    }
    return context;
}

} // namespace

uint64_t defaultMaxPixels() {
    return kZVImageDefaultMaxPixels;
}

ImageReport analyzeImageFile(const std::string& path, const AnalysisOptions& options,
                             std::string* thumbnailURI) {
    ImageReport report;
    report.file = path;
    // The file is held in memory while it decodes: the pixel limit bounds its size too.
    ZVImageFileContents file = ZVImageReadFile(path, ZVImageMaxFileBytes(options.maxPixels));
    if (!file) {
        report.status = decodeFailure(file.status);
        report.error = std::move(file.message);
        return report;
    }
    const std::shared_ptr<UIImage> image =
        decodeForReport(file.bytes.data(), file.bytes.size(), options, report);
    file.bytes = {};
    if (image) analyzeDecodedImage(image, options, report, thumbnailURI);
    return report;
}

std::shared_ptr<UIImage> decodeForReport(const uint8_t* data, size_t size,
                                         const AnalysisOptions& options, ImageReport& report) {
    ZVImageDecodeOptions decodeOptions;
    decodeOptions.maxPixels = options.maxPixels;
    UIImageLoadResult loaded = UIImage::loadData(data, size, decodeOptions);
    if (!loaded || !loaded.image) {
        report.status = decodeFailure(loaded.status);
        report.error = loaded.message.empty() ? "cannot be decoded" : loaded.message;
        return nullptr;
    }
    return std::move(loaded.image);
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
