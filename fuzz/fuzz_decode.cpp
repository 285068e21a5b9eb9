// Arbitrary bytes as an image file: decoded under a small pixel limit, then taken down the
// analysis path of the image extensions (square version, analysis bitmap, engine).

#include <ZVUIUtil/Image/UIImageAdditions.h>
#include <ZVUIUtil/Image/ZVUIImageColorAnalyzer.h>
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/UIImage.h>
#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include "FuzzChecks.h"

#include <algorithm>
#include <cstdint>

namespace {

// Decoded pixels, and pixels of the square version: a long thin image has a square version far
// larger than itself, which is drawn straight into the analysis bitmap instead.
constexpr uint64_t kMaxPixels = 4'000'000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZVImageDecodeOptions options;
    options.maxPixels = kMaxPixels;
    const UIImageLoadResult loaded = UIImage::loadData(data, size, options);
    // A result is an image or a reason, never both and never neither.
    check(loaded ? loaded.image && loaded.message.empty()
                 : !loaded.image && !loaded.message.empty());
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
