/*
 * Checks the way from raw RGBA pixels to a data URI: base64 against known pairs, the PNG bytes by
 * decoding them again, and the URI by how it begins. Input without consistent pixels must give an
 * empty result.
 */
#include "Thumbnail.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zvui {
namespace {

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
        EXPECT_EQ(base64Encode(std::vector<uint8_t>(in.begin(), in.end())), out) << in;
    }
}

TEST(ThumbnailTest, PNGRoundTripsThePixelsWithAlpha) {
    Thumbnail thumbnail;
    thumbnail.width = 5;
    thumbnail.height = 3;
    // Alpha runs from 0 to 252 (14 * 18), so pixel 0 is fully transparent yet has green 255. The
    // comparison below fails if colour is multiplied by alpha on the way.
    for (uint32_t i = 0; i < 15; ++i) {
        thumbnail.rgba.insert(thumbnail.rgba.end(),
                              {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i), 9,
                               static_cast<uint8_t>(i * 18)});
    }
    const std::vector<uint8_t> png = encodePNG(thumbnail);
    ASSERT_FALSE(png.empty());
    const std::string dir = test::makeTempDir();
    const std::string path = dir + "/t.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    test::RGBAImage decoded;
    ASSERT_TRUE(test::decodePNGFile(path, decoded));
    std::filesystem::remove_all(dir);
    EXPECT_EQ(decoded.width, 5u);
    EXPECT_EQ(decoded.height, 3u);
    EXPECT_EQ(decoded.rgba, thumbnail.rgba);
    // rfind at position 0 is a prefix test; the base64 part stands for the eight signature bytes
    // that begin a PNG.
    EXPECT_EQ(thumbnailDataURI(thumbnail).rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u);
}

TEST(ThumbnailTest, EmptyOrInconsistentThumbnailsEncodeToNothing) {
    EXPECT_TRUE(encodePNG(Thumbnail{}).empty());
    // 2 x 2 pixels need 16 bytes of RGBA; 15 is one short.
    EXPECT_TRUE(encodePNG(Thumbnail{2, 2, std::vector<uint8_t>(15)}).empty());
    EXPECT_EQ(thumbnailDataURI(Thumbnail{}), "");
}

} // namespace
} // namespace zvui
