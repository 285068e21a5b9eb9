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

// Damaged lossy WebP data that libwebp's incremental decoder refuses and its whole decode takes
// (found by fuzz_decode): the rows are the whole decode's, and so is the end.
TEST(ZVImageRowSource, WebPDamageOnlyTheIncrementalDecoderRefusesGivesTheWholeDecodesRows) {
    const Bytes bytes = {
        0x52, 0x49, 0x46, 0x46, 0xc2, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38,
        0x20, 0xb6, 0x00, 0x00, 0x00, 0xd0, 0x02, 0x00, 0x9d, 0x01, 0x2a, 0x10, 0x00, 0x10, 0x00,
        0x01, 0x40, 0x26, 0x25, 0xb0, 0xfe, 0x8b, 0x48, 0xff, 0xf7, 0x73, 0xf3, 0xc0, 0x08, 0x19,
        0xba, 0x3a, 0xba, 0x9e, 0x5a, 0x00, 0x00, 0xfe, 0xed, 0xae, 0xf3, 0x00, 0x00, 0x00, 0xff,
        0x5a, 0x11, 0xef, 0x5a, 0x22, 0xdf, 0x5a, 0x33, 0xcf, 0x5a, 0x44, 0xbf, 0x5a, 0x55, 0xaf,
        0x5a, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf,
        0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf,
        0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf,
        0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0xdf, 0x66, 0x9f, 0x5a, 0x77, 0x8f, 0x5a, 0x88, 0x7f, 0x5a,
        0x99, 0x6f, 0x5a, 0xaa, 0x5f, 0x5a, 0xbb, 0x4f, 0x5a, 0xcc, 0x3f, 0x5a, 0xdd, 0x2f, 0x5a,
        0xee, 0x1f, 0x5a, 0xff, 0x0f, 0x5a, 0x21, 0xf9, 0x04, 0x01, 0x0a, 0x00, 0x02, 0x00, 0x2c,
        0x03, 0x00, 0x02, 0x00, 0x0c, 0x00, 0x0c, 0x00, 0xc1, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00,
        0x00, 0x00, 0xff, 0xff, 0xff, 0x74, 0x74, 0x74, 0x74, 0x74, 0x74, 0x74, 0xc8, 0x9f, 0xff,
        0x6f, 0x69, 0x0f, 0xe2, 0xb7, 0xe0, 0x7f, 0xb9, 0x9a, 0xb6, 0x7b, 0x3f, 0x5e, 0x02, 0x52,
        0xd1, 0xb2, 0x8e, 0x4f, 0xa0, 0x1f, 0xfc, 0x96, 0xd7, 0xe8, 0xba, 0x8b, 0x91, 0x63, 0xe3,
        0xe1, 0xe4, 0xe6, 0xef, 0x3a, 0xd9, 0xe4, 0xe9, 0x63, 0xff, 0x9f, 0xf8, 0xf1, 0x90, 0xf7,
        0x86, 0x28, 0x9b, 0xbf, 0x77, 0xe2, 0xdc, 0x7e, 0x5f, 0x42, 0x00, 0x00, 0x00,
    };
    ASSERT_TRUE(ZVImageDecodeData(bytes.data(), bytes.size()));
    expectRowsOfFrame(bytes, true);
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
