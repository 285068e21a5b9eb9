// Arbitrary bytes as an image file: decoded under a small pixel limit, then taken down the
// analysis path of the image extensions (square version, analysis bitmap, engine). Where the
// rows stream, they end as the whole decode ends and give the same analysis bitmap.

#include <ZVUIUtil/Image/UIImageAdditions.h>
#include <ZVUIUtil/Image/ZVUIImageColorAnalyzer.h>
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/UIImage.h>
#include <ZVUIUtil/Platform/ZVImageRowSource.h>
#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include "FuzzChecks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Decoded pixels, and pixels of the square version: a long thin image has a square version far
// larger than itself, which is drawn straight into the analysis bitmap instead.
constexpr uint64_t kMaxPixels = 4'000'000;

// Whether two analysis bitmaps hold the same bytes.
bool sameBytes(const ZVUIAnalysisBitmap& a, const ZVUIAnalysisBitmap& b) {
    return a && b &&
           std::memcmp(CGBitmapContextGetData(a.context.get()),
                       CGBitmapContextGetData(b.context.get()),
                       CGBitmapContextGetBytesPerRow(a.context.get()) * 22) == 0;
}

// The analysis bitmap from the rows, where they stream: the decode's end and bitmap are those of
// the whole image.
void checkRows(const uint8_t* data, size_t size, const ZVImageDecodeOptions& options,
               const UIImageLoadResult& loaded) {
    const auto rows = ZVImageOpenRows(data, size, options);
    if (!rows) return;
    const uint64_t side = std::max(rows->width(), rows->height());
    ZVUIAnalysisBitmap streamed;
    if (side * side <= kMaxPixels)
        streamed = ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfRows(*rows);
    const ZVImageDecodeResult end = rows->finish();
    check(end.status == loaded.status && end.message == loaded.message);
    if (loaded && side * side <= kMaxPixels)
        check(sameBytes(
            streamed, ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfImage(loaded.image)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZVImageDecodeOptions options;
    options.maxPixels = kMaxPixels;
    const UIImageLoadResult loaded = UIImage::loadData(data, size, options);
    // A result is an image or a reason, never both and never neither.
    check(loaded ? loaded.image && loaded.message.empty()
                 : !loaded.image && !loaded.message.empty());
    checkRows(data, size, options, loaded);
    if (!loaded) return 0;
    const auto& image = loaded.image;
    CGImageRef cgImage = image->CGImage();
    check(cgImage && CGImageGetWidth(cgImage) * CGImageGetHeight(cgImage) <= kMaxPixels);

    const uint64_t side = std::max(CGImageGetWidth(cgImage), CGImageGetHeight(cgImage));
    CFHolder<CGContext> context;
    if (side * side <= kMaxPixels) {
        const auto square = ZVUIAdditions::zv_squareImage(image);
        check(square && ZVUIAdditions::zv_isSquare(square));
        context.reset(ZVUIImageColorAnalyzer::createContextForImage(square));
    } else {
        context.reset(
            CGBitmapContextCreate(nullptr, 22, 22, 8, 88, CGColorSpaceGetSRGB(),
                                  kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst));
        if (context) CGContextDrawImage(context.get(), CGRectMake(0, 0, 22, 22), cgImage);
    }
    check(static_cast<bool>(context));
    AnalyzedImageColors colors;
    check(AnalyzeImagePlease(context.get(), colors));
    checkRecord(colors);
    return 0;
}
