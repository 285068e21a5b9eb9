// Arbitrary bytes as the 22 x 22 analysis bitmap. Bytes 0..3 are the bitmap info (alpha and byte
// order bits kept), byte 4 adds to the 88 bytes of a row, the rest are the pixels (missing ones
// zero). Every bitmap the context accepts must analyse into a record that keeps its promises.

#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include "FuzzChecks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 5;
    if (size < kHeader) return 0;
    CGBitmapInfo info = 0;
    std::memcpy(&info, data, sizeof info);
    info &= kCGBitmapByteOrderMask | kCGBitmapAlphaInfoMask;
    const size_t bytesPerRow = 88 + data[4];
    std::vector<uint8_t> pixels(bytesPerRow * 22);
    std::copy_n(data + kHeader, std::min(size - kHeader, pixels.size()), pixels.begin());

    CFHolder<CGContext> context(
        CGBitmapContextCreate(pixels.data(), 22, 22, 8, bytesPerRow, CGColorSpaceGetSRGB(), info));
    if (!context) return 0;
    const std::vector<uint8_t> before = pixels;
    AnalyzedImageColors colors;
    check(AnalyzeImagePlease(context.get(), colors));
    checkRecord(colors);
    check(pixels == before); // the engine only reads the bitmap
    return 0;
}
