// The analysis bitmap of the square version made from rows as they are decoded is byte for byte
// the one made from the image the frame decoder makes of the same data.
#include <ZVUIUtil/Image/ZVUIImageColorAnalyzer.h>
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/UIImage.h>
#include <ZVUIUtil/Platform/ZVImageRowSource.h>

#include "support/StreamedImages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<uint8_t> bytesOf(const ZVUIAnalysisBitmap& bitmap) {
    if (!bitmap) return {};
    const auto* data = static_cast<const uint8_t*>(CGBitmapContextGetData(bitmap.context.get()));
    return {data, data + CGBitmapContextGetBytesPerRow(bitmap.context.get()) *
                             CGBitmapContextGetHeight(bitmap.context.get())};
}

TEST(SquareVersionOfRows, BitmapIsTheFramePathsBitmap) {
    for (const zvtest::StreamedImage& image : zvtest::streamedImages()) {
        if (!image.streams) continue;
        SCOPED_TRACE(image.name);
        const UIImageLoadResult loaded = UIImage::loadData(image.bytes.data(), image.bytes.size());
        ASSERT_TRUE(loaded.image);
        const ZVUIAnalysisBitmap frame =
            ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfImage(loaded.image);
        const auto rows = ZVImageOpenRows(image.bytes.data(), image.bytes.size());
        ASSERT_NE(rows, nullptr);
        const ZVUIAnalysisBitmap streamed =
            ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfRows(*rows);
        EXPECT_TRUE(rows->finish());
        ASSERT_EQ(streamed.failure, frame.failure);
        ASSERT_TRUE(streamed);
        EXPECT_EQ(bytesOf(streamed), bytesOf(frame));
    }
}

} // namespace
