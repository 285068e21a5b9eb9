// The rows of a row source are the rows of the image the frame decoder makes of the same data,
// and a source ends as the frame decoder does: with its status and message.
#include <ZVUIUtil/Platform/CGColorSpace.h>
#include <ZVUIUtil/Platform/CGImage.h>
#include <ZVUIUtil/Platform/ImageIO.h>
#include <ZVUIUtil/Platform/ZVImageRowSource.h>

#include "support/StreamedImages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using zvtest::Bytes;

// Reads every row of the data's source and holds them and its end to the frame decoder's result.
void expectRowsOfFrame(const Bytes& bytes, bool streams) {
    const ZVImageDecodeResult frame = ZVImageDecodeData(bytes.data(), bytes.size());
    const auto rows = ZVImageOpenRows(bytes.data(), bytes.size());
    ASSERT_EQ(rows != nullptr, streams);
    if (!rows) return;
    std::vector<Bytes> read(rows->height(), Bytes(rows->width() * rows->pixelSize()));
    for (Bytes& row : read)
        rows->readRow(row.data());
    const ZVImageDecodeResult end = rows->finish();
    EXPECT_EQ(end.status, frame.status);
    EXPECT_EQ(end.message, frame.message);
    EXPECT_EQ(end.format, frame.format);
    EXPECT_EQ(rows->format(), frame.format);
    EXPECT_FALSE(end.image);
    if (!frame) return;
    EXPECT_EQ(end.orientation, frame.orientation);
    EXPECT_EQ(rows->orientation(), frame.orientation);
    CGImageRef image = frame.image.get();
    ASSERT_EQ(rows->width(), CGImageGetWidth(image));
    ASSERT_EQ(rows->height(), CGImageGetHeight(image));
    EXPECT_TRUE(CFEqual(rows->colorSpace(), CGImageGetColorSpace(image)));
    if (rows->opaque()) {
        EXPECT_EQ(CGImageGetAlphaInfo(image), kCGImageAlphaNoneSkipLast);
    }
    const size_t rowBytes = CGImageGetBytesPerRow(image);
    ASSERT_EQ(rowBytes, rows->width() * rows->pixelSize());
    for (size_t y = 0; y < read.size(); ++y)
        ASSERT_EQ(std::memcmp(read[y].data(), ZVImageGetPixels(image) + y * rowBytes, rowBytes), 0)
            << "row " << y;
}

TEST(ZVImageRowSource, RowsAreTheFrameDecodersRows) {
    for (const zvtest::StreamedImage& image : zvtest::streamedImages()) {
        SCOPED_TRACE(image.name);
        expectRowsOfFrame(image.bytes, image.streams);
    }
}

// Data cut short or damaged past its header ends the rows with the frame decoder's failure; a
// row read after the failure is cleared.
TEST(ZVImageRowSource, DamagedDataEndsAsTheFrameDecoderEnds) {
    const std::vector<zvtest::StreamedImage>& images = zvtest::streamedImages();
    for (size_t i = 0; i < images.size(); i += 5) {
        const zvtest::StreamedImage& image = images[i];
        if (!image.streams) continue;
        for (const double kept : {0.5, 0.8, 0.97}) {
            SCOPED_TRACE(image.name + " cut to " + std::to_string(kept));
            const Bytes cut(image.bytes.begin(),
                            image.bytes.begin() +
                                static_cast<ptrdiff_t>(image.bytes.size() * kept));
            const auto rows = ZVImageOpenRows(cut.data(), cut.size());
            if (!rows) continue; // the header is cut: the frame decoder reports it
            expectRowsOfFrame(cut, true);
        }
        Bytes damaged = image.bytes;
        for (size_t at = damaged.size() * 2 / 3; at < damaged.size() * 2 / 3 + 4; ++at)
            damaged[at] ^= 0x5A;
        SCOPED_TRACE(image.name + " damaged");
        expectRowsOfFrame(damaged, ZVImageOpenRows(damaged.data(), damaged.size()) != nullptr);
    }
}

// The decoders' limits hold before any row is decoded.
TEST(ZVImageRowSource, ImagesOverThePixelLimitDoNotOpen) {
    const std::vector<zvtest::StreamedImage>& images = zvtest::streamedImages();
    for (size_t i = 0; i < images.size(); i += 7) {
        const zvtest::StreamedImage& candidate = images[i];
        if (!candidate.streams) continue;
        const auto rows = ZVImageOpenRows(candidate.bytes.data(), candidate.bytes.size());
        ZVImageDecodeOptions options;
        options.maxPixels = rows->width() * rows->height() - 1;
        if (options.maxPixels == 0) continue;
        SCOPED_TRACE(candidate.name);
        EXPECT_EQ(ZVImageOpenRows(candidate.bytes.data(), candidate.bytes.size(), options),
                  nullptr);
        EXPECT_EQ(ZVImageDecodeData(candidate.bytes.data(), candidate.bytes.size(), options).status,
                  ZVImageDecodeStatus::tooLarge);
        // At the image's size the rows open where the frame decoder decodes (a GIF frame
        // reaching past its screen has more pixels than the screen).
        options.maxPixels += 1;
        EXPECT_EQ(
            ZVImageOpenRows(candidate.bytes.data(), candidate.bytes.size(), options) != nullptr,
            ZVImageDecodeData(candidate.bytes.data(), candidate.bytes.size(), options).status ==
                ZVImageDecodeStatus::ok);
    }
}

} // namespace
