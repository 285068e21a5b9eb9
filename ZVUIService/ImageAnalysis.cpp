#include <ZVUIService/ImageAnalysis.h>

#include <ZVUIService/Thumbnail.h>

#include <ZVUIUtil/Image/UIImageAdditions.h>
#include <ZVUIUtil/Image/ZVUIImageColorAnalyzer.h>
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/ImageIO.h>
#include <ZVUIUtil/Platform/UIImage.h>
#include <ZVUIUtil/Platform/ZVImageRowSource.h>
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

// The bitmap's context, or null with the reason there is none in `error`.
CGContextRef takeAnalysisBitmap(ZVUIAnalysisBitmap bitmap, std::string& error) {
    if (bitmap.failure == ZVUIAnalysisBitmapFailure::tooLarge)
        error = "its square version cannot be made (too large for an image context)";
    else if (!bitmap)
        error = "it cannot be drawn into the analysis bitmap";
    return bitmap.context.release();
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
    return takeAnalysisBitmap(std::move(bitmap), error);
}

// The decoder's status and reason in `report`.
void reportDecodeFailure(ZVImageDecodeStatus status, std::string message, ImageReport& report) {
    report.status = decodeFailure(status);
    report.error = message.empty() ? "cannot be decoded" : std::move(message);
}

// The loaded image, or null with the loader's status and reason in `report`: for a file that was
// not read, the reading's reason without the path.
std::shared_ptr<UIImage> takeLoadedImage(UIImageLoadResult loaded, ImageReport& report) {
    if (loaded && loaded.image) return std::move(loaded.image);
    reportDecodeFailure(loaded.status,
                        std::move(loaded.readMessage.empty() ? loaded.message : loaded.readMessage),
                        report);
    return nullptr;
}

// Whether the square version of an image of the report's size is within the pixel limit; sets
// the report's refusal otherwise.
bool squareVersionWithinLimit(const AnalysisOptions& options, ImageReport& report) {
    // The square version has side x side pixels; the pixel limit bounds it as it bounds the image,
    // so that a long thin image cannot take gigabytes.
    const uint64_t side = std::max(report.width, report.height);
    if (options.maxPixels == 0 || report.width == report.height ||
        (side <= UINT32_MAX && side * side <= options.maxPixels))
        return true;
    report.status = ReportStatus::tooLarge;
    report.error = "too large: its square version would have " + std::to_string(side) + " x " +
                   std::to_string(side) + " pixels, more than the limit of " +
                   std::to_string(options.maxPixels) + " (--max-pixels)";
    return false;
}

// The engine's record of the bitmap into `report`.
void analyzeBitmap(CGContextRef context, ImageReport& report) {
    if (!AnalyzeImagePlease(context, report.colors, report.dominantColors)) {
        report.status = ReportStatus::failedAfterDecoding;
        report.error = "the analysis engine declined it";
    }
}

// analyzeDecodedImage without a thumbnail for the image the rows make, drawn as they are decoded.
// A failure of the data, found once all rows are read, is the report whatever came before, as
// it is when the whole image is decoded first.
void analyzeImageRows(ZVImageRowSource& rows, const AnalysisOptions& options, ImageReport& report) {
    report.width = rows.width(); // orientations 1 and 2 keep the stored size
    report.height = rows.height();
    CFHolder<CGContext> context;
    if (squareVersionWithinLimit(options, report)) {
        context.reset(takeAnalysisBitmap(
            ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfRows(rows), report.error));
        if (!context) report.status = ReportStatus::failedAfterDecoding;
    }
    ZVImageDecodeResult decoded = rows.finish();
    if (!decoded) {
        ImageReport failed;
        failed.file = std::move(report.file);
        reportDecodeFailure(decoded.status, std::move(decoded.message), failed);
        report = std::move(failed);
        return;
    }
    if (context) analyzeBitmap(context.get(), report);
}

} // namespace

uint64_t defaultMaxPixels() {
    return kZVImageDefaultMaxPixels;
}

ImageReport analyzeImageFile(const std::string& path, const AnalysisOptions& options,
                             std::string* thumbnailURI) {
    ImageReport report;
    report.file = path;
    // The read of ZVImageDecodeFile; its reason reaches the report without the path.
    const ZVImageFileContents file = ZVImageReadFile(path, ZVImageMaxFileBytes(options.maxPixels));
    if (!file)
        reportDecodeFailure(file.status, file.message, report);
    else
        analyzeEncodedImage(file.bytes.data(), file.bytes.size(), options, report, thumbnailURI);
    return report;
}

void analyzeEncodedImage(const uint8_t* data, size_t size, const AnalysisOptions& options,
                         ImageReport& report, std::string* thumbnailURI) {
    // Drawing goes on over the rows of data cut short, so the pixel limit has to bound that work;
    // with it lifted, the frame's allocation refuses a header promising absurd sizes.
    if (!thumbnailURI && !options.squareCanvas && options.maxPixels != 0) {
        ZVImageDecodeOptions decodeOptions;
        decodeOptions.maxPixels = options.maxPixels;
        if (const auto rows = ZVImageOpenRows(data, size, decodeOptions)) {
            analyzeImageRows(*rows, options, report);
            return;
        }
    }
    if (const auto image = decodeForReport(data, size, options, report))
        analyzeDecodedImage(image, options, report, thumbnailURI);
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

    if (!squareVersionWithinLimit(options, report)) return;
    const CFHolder<CGContext> context(analysisBitmap(image, options.squareCanvas, report.error));
    if (!context) {
        report.status = ReportStatus::failedAfterDecoding;
        return;
    }
    analyzeBitmap(context.get(), report);
    if (report.status != ReportStatus::analysed) return;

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
