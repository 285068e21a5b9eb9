/*
 * Turns the bitmap's interior into one colour record per pixel and a mean luminance for the later
 * stages, and supplies the position weights and the border margin figures. All checks and the
 * allocation come before the pixel loop, so a false return leaves averageLuminance as it was.
 */
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Utility/ColorConstantsInternal.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr CGBitmapInfo kLittleEndianBits = 0x1000 | 0x2000;
constexpr uint32_t kRecordCacheBits = 6;
constexpr uint32_t kRecordCacheSize = 1u << kRecordCacheBits;

double edgeWeight(double distance) {
    if (distance < 1) return zvcolor::kEdgeWeightScale;
    return zvcolor::kEdgeWeightScale * distance;
}

} // namespace

bool ImageAnalyzer::GenerateColorMaps(CGContext* context) {
    if (!context) return false;
    const size_t bytesPerRow = CGBitmapContextGetBytesPerRow(context);
    const size_t width = CGBitmapContextGetWidth(context);
    const size_t height = CGBitmapContextGetHeight(context);
    if (width != kBitmapSide || height != kBitmapSide) return false;
    const bool littleEndian = (CGBitmapContextGetBitmapInfo(context) & kLittleEndianBits) != 0;
    const auto* data = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
    if (!data) return false;
    colorMap.reset(new (std::nothrow) HSVColor[kColorMapCount]());
    if (!colorMap) return false;

    // Byte offsets of red, green and blue within a pixel.
    const size_t redAt = littleEndian ? 2 : 1;
    const size_t greenAt = littleEndian ? 1 : 2;
    const size_t blueAt = littleEndian ? 0 : 3;
    // Artwork repeats colours; the record of a colour seen recently is copied, not recomputed.
    // The record depends only on the three bytes, so a copy is the same bit for bit.
    struct CachedRecord {
        uint32_t key = 0; // 0x1000000 | rgb once filled
        HSVColor record;
    };
    CachedRecord cache[kRecordCacheSize];

    averageLuminance = 0;
    for (uint32_t row = 1; row <= kGridSide; ++row) {
        // Starting at row 1 and four bytes in skips the frame. Rows are stepped by bytesPerRow
        // because they may be padded beyond 22 x 4 = 88 bytes.
        const uint8_t* pixel = data + row * bytesPerRow + 4;
        for (uint32_t column = 1; column <= kGridSide; ++column, pixel += 4) {
            const uint8_t red = pixel[redAt];
            const uint8_t green = pixel[greenAt];
            const uint8_t blue = pixel[blueAt];
            // Bit 24 makes black's key 0x1000000, so an unfilled slot, whose key is 0, cannot pass
            // for black.
            const uint32_t key = 0x1000000u | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
            // The product wraps at 32 bits and its top six bits pick one of 64 slots. Colours that
            // share a slot evict each other, which costs only a recomputation because the full key
            // is compared.
            CachedRecord& slot = cache[(key * 2654435761u) >> (32 - kRecordCacheBits)];
            if (slot.key != key) {
                slot.key = key;
                slot.record.FromTRColor(TRColor(red / 255.0, green / 255.0, blue / 255.0, 1.0));
            }
            // Bitmap position (1, 1) becomes grid index 0, and (20, 20) becomes 19 x 20 + 19 =
            // 399.
            HSVColor& entry = colorMap[(row - 1) * kGridSide + (column - 1)];
            entry = slot.record;
            averageLuminance += entry.luminance;
        }
    }
    // The divisor is kGridCount written out, so it must change with the grid.
    averageLuminance /= 400.0;
    return true;
}

double ImageAnalyzer::WeightForPointOnEdge(uint32_t column, uint32_t row) const {
    double weight = 1;
    if (column <= 4 && row <= 4) {
        weight = std::max(edgeWeight(zvcolor::kEdgeMargin - column),
                          edgeWeight(zvcolor::kEdgeMargin - row));
    } else if (column <= 4) {
        weight = edgeWeight(zvcolor::kEdgeMargin - column);
    } else if (column >= 16 && row <= 4) {
        weight = edgeWeight(zvcolor::kEdgeMargin - row);
    }
    if (weight < 1) weight = 1;
    return weight;
}

double ImageAnalyzer::GetBorderMarginInPercentage() const {
    return borderMarginPercentage;
}

std::pair<double, double> ImageAnalyzer::GetBorderMarginInPixels() const {
    const double side = imageHeight > imageWidth ? imageHeight : imageWidth;
    const double margin = borderMarginPercentage * side;
    // The percentage is used as a fraction: 0.25 of a side of 10 is 2.5, returned as 3 and 2.
    return {std::ceil(margin), std::nearbyint(margin)};
}
