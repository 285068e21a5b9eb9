/*
 * Checks the way from a thumbnail's RGBA pixels to the data URI a page embeds. Small thumbnails
 * are first enlarged in whole blocks, then the pixels are encoded as PNG or JPEG, and the bytes
 * become base64 behind the matching prefix. The encoders are tested by decoding their output
 * again, exactly for PNG and within a tolerance for JPEG. The URI tests then show which format is
 * picked, and malformed thumbnails have to give empty results at each of these stages.
 */
#include <ZVUIService/Thumbnail.h>

#include "support/Process.h"

#include <ZVUIUtil/Platform/ImageIO.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <fstream>

namespace zvui {
namespace {

// The inputs of one to six bytes go through each padding length twice. The last case reaches the
// end of the alphabet: ff fe fd splits into the six-bit values 63, 63, 59 and 61, which are
// "//79".
TEST(ThumbnailTest, Base64MatchesTheStandardVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [in, out] : cases) {
        // Copying through the iterators turns each char into a uint8_t, so a negative char such as
        // \xff arrives as 255.
        EXPECT_EQ(base64Encode(std::vector<uint8_t>(in.begin(), in.end())), out) << in;
    }
}

TEST(ThumbnailTest, PNGRoundTripsThePixelsWithAlpha) {
    Thumbnail thumbnail;
    thumbnail.width = 5;
    thumbnail.height = 3;
    // Alpha runs from 0 to 14 * 18 = 252, so no pixel is opaque. The first is fully clear but has
    // the colour 0, 255, 9, which must survive: an encoder that premultiplies or blanks clear
    // pixels fails.
    for (uint32_t i = 0; i < 15; ++i) {
        thumbnail.rgba.insert(thumbnail.rgba.end(),
                              {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i), 9,
                               static_cast<uint8_t>(i * 18)});
    }
    const std::vector<uint8_t> png = encodePNG(thumbnail);
    ASSERT_FALSE(png.empty());
    const std::string dir = test::makeTempDir();
    const std::string path = dir + "/t.png";
    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is decoded.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    test::RGBAImage decoded;
    ASSERT_TRUE(test::decodePNGFile(path, decoded));
    std::filesystem::remove_all(dir);
    EXPECT_EQ(decoded.width, 5u);
    EXPECT_EQ(decoded.height, 3u);
    EXPECT_EQ(decoded.rgba, thumbnail.rgba);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. The characters after the comma are the PNG signature in base64.
    EXPECT_EQ(thumbnailDataURI(thumbnail).rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u);
}

TEST(ThumbnailTest, OpaqueThumbnailsBecomeJPEGCloseToThePixels) {
    Thumbnail thumbnail;
    thumbnail.width = 64; // not small enough to be enlarged
    thumbnail.height = 16;
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            // The largest values are 63 * 4 = 252 and 15 * 16 = 240, so the gradients never wrap
            // round and have no hard edges for JPEG to blur.
            thumbnail.rgba.insert(thumbnail.rgba.end(), {static_cast<uint8_t>(x * 4),
                                                         static_cast<uint8_t>(y * 16), 128, 255});
        }
    }
    const std::vector<uint8_t> jpeg = encodeJPEG(thumbnail);
    ASSERT_GT(jpeg.size(), 2u);
    // FF D8 is the marker that starts a JPEG stream.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    const ZVImageDecodeResult decoded = ZVImageDecodeData(jpeg.data(), jpeg.size());
    ASSERT_TRUE(decoded) << decoded.message;
    ASSERT_EQ(CGImageGetWidth(decoded.image.get()), 64u);
    ASSERT_EQ(CGImageGetHeight(decoded.image.get()), 16u);
    const uint8_t* pixels = ZVImageGetPixels(decoded.image.get());
    int worst = 0;
    for (size_t i = 0; i < 64 * 16; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            // The bytes are promoted to int before the subtraction, so the difference can be
            // negative. Alpha is left out, as JPEG has none.
            worst = std::max(worst, std::abs(pixels[i * 4 + c] - thumbnail.rgba[i * 4 + c]));
        }
    }
    EXPECT_LE(worst, 12);
    EXPECT_EQ(thumbnailDataURI(thumbnail).rfind("data:image/jpeg;base64,/9j/", 0), 0u);
    // Byte 7 is the alpha of the second pixel, 1 * 4 + 3.
    thumbnail.rgba[7] = 254; // one pixel not quite opaque: PNG keeps the transparency
    EXPECT_EQ(thumbnailDataURI(thumbnail).rfind("data:image/png;base64,", 0), 0u);
}

// A thumbnail under 64 pixels is enlarged by the largest whole factor within 240 pixels, each
// pixel a block; from 64 pixels on it is kept as it is.
TEST(ThumbnailTest, SmallThumbnailsAreEnlargedByWholeFactors) {
    struct Case {
        uint32_t width, height, enlargedWidth, enlargedHeight;
    };
    // The longer side sets the factor: 7 x 50 gets 240 / 50 = 4 and becomes 28 x 200, and 63 x 2
    // gets 3, since 4 would make it 252 wide.
    const Case cases[] = {
        {1, 1, 240, 240}, {16, 8, 240, 120}, {7, 50, 28, 200},
        {63, 2, 189, 6},  {64, 2, 64, 2},    {100, 30, 100, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Thumbnail thumbnail{c.width, c.height, {}};
        for (uint32_t i = 0; i < c.width * c.height; ++i) {
            // Red and blue hold the low and high byte of the pixel's index, so all 3000 pixels of
            // the largest case differ and a misplaced block shows.
            thumbnail.rgba.insert(thumbnail.rgba.end(),
                                  {static_cast<uint8_t>(i), 7, static_cast<uint8_t>(i >> 8), 255});
        }
        const Thumbnail enlarged = enlargedThumbnail(thumbnail);
        ASSERT_EQ(enlarged.width, c.enlargedWidth);
        ASSERT_EQ(enlarged.height, c.enlargedHeight);
        ASSERT_EQ(enlarged.rgba.size(), size_t{c.enlargedWidth} * c.enlargedHeight * 4);
        // This is 1 for the sizes that are kept, where the block test becomes plain equality.
        const uint32_t factor = c.enlargedWidth / c.width;
        bool blocks = true;
        for (uint32_t y = 0; y < enlarged.height && blocks; ++y) {
            for (uint32_t x = 0; x < enlarged.width && blocks; ++x) {
                // Whole division leads each enlarged pixel back to its source. With 7 x 50 and
                // factor 4, the pixel at x 9, y 6 comes from x 2, y 1, at byte (1 * 7 + 2) * 4 =
                // 36.
                const size_t from = (size_t{y / factor} * c.width + x / factor) * 4;
                const size_t to = (size_t{y} * enlarged.width + x) * 4;
                blocks = std::equal(enlarged.rgba.begin() + to, enlarged.rgba.begin() + to + 4,
                                    thumbnail.rgba.begin() + from);
            }
        }
        EXPECT_TRUE(blocks);
    }
    // The page's data URI carries the enlarged blocks exactly, as PNG.
    const Thumbnail dot{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
    // Both pixels are opaque, yet the result is PNG: JPEG would smear the edge between the red and
    // the blue block.
    const std::string uri = thumbnailDataURI(dot);
    ASSERT_EQ(uri.rfind("data:image/png;base64,", 0), 0u) << uri.substr(0, 40);
    const std::vector<uint8_t> png = encodePNG(enlargedThumbnail(dot));
    EXPECT_EQ(uri, "data:image/png;base64," + base64Encode(png));
    const std::string dir = test::makeTempDir();
    std::ofstream(dir + "/dot.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    test::RGBAImage decoded;
    ASSERT_TRUE(test::decodePNGFile(dir + "/dot.png", decoded));
    std::filesystem::remove_all(dir);
    EXPECT_EQ(decoded.width, 240u);
    EXPECT_EQ(decoded.height, 120u);
    EXPECT_EQ(decoded.rgba, enlargedThumbnail(dot).rgba);
}

TEST(ThumbnailTest, EmptyOrInconsistentThumbnailsEncodeToNothing) {
    EXPECT_TRUE(encodePNG(Thumbnail{}).empty());
    // 2 x 2 pixels need 16 bytes, so 15 is one short, and encoding it would read past the end.
    EXPECT_TRUE(encodePNG(Thumbnail{2, 2, std::vector<uint8_t>(15)}).empty());
    EXPECT_TRUE(encodeJPEG(Thumbnail{}).empty());
    EXPECT_TRUE(encodeJPEG(Thumbnail{2, 2, std::vector<uint8_t>(15)}).empty());
    // The URI is wholly empty, not a prefix without data.
    EXPECT_EQ(thumbnailDataURI(Thumbnail{}), "");
}

} // namespace
} // namespace zvui
