// Arbitrary bytes as an image file: decoded under a small pixel limit, then taken down the
// analysis path (drawn into the 22 x 22 sRGB analysis bitmap and analysed).

#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/ImageIO.h>
#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include "FuzzChecks.h"

#include <cstdint>

namespace {

constexpr uint64_t kMaxPixels = 4'000'000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZVImageDecodeOptions options;
    options.maxPixels = kMaxPixels;
    const ZVImageDecodeResult decoded = ZVImageDecodeData(data, size, options);
    // A result is an image or a reason, never both and never neither.
    check(decoded.status == ZVImageDecodeStatus::ok ? decoded.image && decoded.message.empty()
                                                    : !decoded.image && !decoded.message.empty());
    check(decoded.orientation >= 1 && decoded.orientation <= 8);
    if (!decoded) return 0;
    CGImageRef image = decoded.image.get();
    check(CGImageGetWidth(image) * CGImageGetHeight(image) <= kMaxPixels);

    CFHolder<CGImage> upright(ZVImageCreateUpright(image, decoded.orientation));
    check(static_cast<bool>(upright));
    CFHolder<CGContext> context(
        CGBitmapContextCreate(nullptr, 22, 22, 8, 88, CGColorSpaceGetSRGB(),
                              kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst));
    check(static_cast<bool>(context));
    CGContextDrawImage(context.get(), CGRectMake(0, 0, 22, 22), upright.get());
    AnalyzedImageColors colors;
    check(AnalyzeImagePlease(context.get(), colors));
    checkRecord(colors);
    return 0;
}
