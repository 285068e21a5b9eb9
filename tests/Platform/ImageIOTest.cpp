/*
 * Encodes small images in memory, decodes them with ZVImageDecodeData or ZVImageDecodeFile, and
 * compares pixels, colour space, orientation, status and message with known values. Most tests
 * build a fixture, run its bytes through decode(), and read the result back with pixelsOf(), whose
 * bytes are premultiplied with alpha last. The tests share no variables, so they can run in any
 * order. Failures are checked as closely as successes: a refused input must give the right status
 * and leave no image. The last tests check the helpers under the decoders, namely the memory
 * reader and the builders of error results.
 */
#include <ZVUIUtil/Platform/CGColorMatching.h>
#include <ZVUIUtil/Platform/CGColorSpaceInternal.h>
#include <ZVUIUtil/Platform/Codecs/ImageIOInternal.h>
#include <ZVUIUtil/Platform/ImageIO.h>
#include <ZVUIUtil/Platform/ZVICCProfile.h>

#include "support/AVIFWriter.h"
#include "support/GIFWriter.h"
#include "support/ImageWriters.h"
#include "support/StoredPixels.h"
#include "support/StreamedImages.h"
#include "support/TestProfiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ---- Fixture writers: the codecs' own encoders, into memory.

using PNGFixture = zvtest::PNGFile;
using zvtest::writePNG;

using JPEGFixture = zvtest::JPEGFile;
using zvtest::exifOrientation;
using zvtest::writeJPEG;

// Encodes the frames as an animation shown at 100 ms steps. Each entry of frames must hold w * h *
// 4 bytes of RGBA, because the import below reads that much from it.
Bytes webpAnimation(int w, int h, const std::vector<Bytes>& frames) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(w, h, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    // Lossless, so that the test can compare the decoded first frame byte for byte.
    config.lossless = 1;
    int timestamp = 0;
    for (const Bytes& rgba : frames) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.width = w;
        picture.height = h;
        // Lossless encoding works on the ARGB buffer. The flag has to be set before the import,
        // which fills whichever buffer it selects.
        picture.use_argb = 1;
        WebPPictureImportRGBA(&picture, rgba.data(), w * 4);
        // The caller keeps ownership of the picture, so it is freed in every round after it has
        // been added.
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    // A null frame flushes the encoder, and its timestamp ends the last frame: two frames start at
    // 0 and 100, and the flush comes at 200.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, &config);
    WebPData assembled;
    WebPDataInit(&assembled);
    WebPAnimEncoderAssemble(encoder, &assembled);
    // Copied out first, since WebPDataClear frees the assembled bytes.
    Bytes out(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPAnimEncoderDelete(encoder);
    return out;
}

// A braced number as the second argument, such as {1599}, sets the first option, the limit on the
// pixel count.
ZVImageDecodeResult decode(const Bytes& bytes, ZVImageDecodeOptions options = {}) {
    return ZVImageDecodeData(bytes.data(), bytes.size(), options);
}

// Gives the bytes as the image stores them, without colour conversion. A file with a linear
// profile therefore reads back with the numbers that were written to it.
Bytes pixelsOf(const ZVImageDecodeResult& r) {
    return zvtest::storedPixels(r.image.get());
}

// The fatal size check leaves only this helper, not the calling test, and keeps the loop from
// indexing past the end of want. A failure prints the byte index, not the pixel index.
void expectNear(const Bytes& got, const Bytes& want, int tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

// A count of 0 gives an empty vector; repeat({1, 2}, 2) gives 1, 2, 1, 2.
Bytes repeat(const Bytes& pixel, size_t count) {
    Bytes out;
    for (size_t i = 0; i < count; ++i)
        out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// A width × height JPEG of one pixel value, at quality 100.
JPEGFixture uniformJPEG(const Bytes& pixel, uint32_t width = 8, uint32_t height = 8) {
    // The length of the pixel picks the component count: {128} makes a grey file, {200, 100, 50}
    // an RGB one and four values an ink file. A flat colour loses very little in JPEG, so its
    // pixels can be checked with a small tolerance.
    JPEGFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.components = static_cast<int>(pixel.size());
    fixture.pixels = repeat(pixel, size_t{width} * height);
    fixture.quality = 100;
    return fixture;
}

// A GIF frame of noise indices 0 and 1, so that its data is many bytes long.
zvtest::GIFFrame gifFrame(uint16_t width, uint16_t height) {
    zvtest::GIFFrame frame;
    frame.width = width;
    frame.height = height;
    // One bit of a multiplied index scatters 0 and 1 without a random source, so the frame is the
    // same on every run. Both values are valid in the two-colour palette that the caller supplies.
    for (size_t i = 0; i < size_t{width} * height; ++i)
        frame.indices.push_back(uint8_t((i * 2654435761u >> 13) & 1));
    return frame;
}

// ---- PNG

TEST(ImageIOPNG, DecodesEveryColourTypeToPremultipliedPixels) {
    struct Case {
        const char* name;
        PNGFixture fixture;
        size_t channels; // colour components of the result
        Bytes pixels;    // expected, premultiplied, (colour..., alpha) per pixel
        bool opaque;
    };
    PNGFixture rgb;
    // Only raw is set, so size, type and depth are the fixture's defaults; twelve bytes make four
    // RGB pixels.
    rgb.raw = {10, 20, 30, 40, 50, 60, 70, 80, 90, 255, 0, 128};
    PNGFixture rgba;
    rgba.type = PNG_COLOR_TYPE_RGBA;
    // Premultiplying the first pixel gives 200 * 128 / 255 = 100.4, stored as 100, and likewise 50
    // and 25. The second pixel has alpha 0, so its white turns into four zeros.
    rgba.raw = {200, 100, 50, 128, 255, 255, 255, 0, 1, 2, 3, 255, 255, 0, 0, 255};
    PNGFixture gray;
    gray.type = PNG_COLOR_TYPE_GRAY;
    gray.raw = {0, 100, 200, 255};
    PNGFixture grayAlpha;
    grayAlpha.type = PNG_COLOR_TYPE_GRAY_ALPHA;
    // The last pixel, 255 at alpha 51, becomes 51; the third, 50 at alpha 0, becomes 0.
    grayAlpha.raw = {200, 128, 100, 255, 50, 0, 255, 51};
    PNGFixture gray2;
    gray2.type = PNG_COLOR_TYPE_GRAY;
    gray2.depth = 2;
    // Each row starts on a new byte and uses only its top four bits. The samples 0, 1, 2, 3 are
    // scaled by 255 / 3 = 85 to 0, 85, 170, 255.
    gray2.raw = {0b00011011 & 0xF0, 0b10110000}; // rows: 0,1 and 2,3
    PNGFixture palette;
    palette.type = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // Shorter than the palette on purpose: entry 2 has no alpha of its own and must come out
    // opaque, while entry 1, green, becomes 0, 128, 0, 128.
    palette.trns = {255, 128};
    palette.raw = {0, 1, 2, 0};
    PNGFixture wide;
    wide.type = PNG_COLOR_TYPE_RGB;
    wide.depth = 16;
    wide.width = 1;
    wide.height = 1;
    // The expected 18, 128, 255 hold whether the decoder drops the low byte or rounds: 0x1234 has
    // high byte 0x12 = 18, and 4660 / 257 is 18.1.
    wide.raw = {0x12, 0x34, 0x80, 0x80, 0xFF, 0xFF};
    PNGFixture trnsRGB = rgb;
    trnsRGB.trns = {};

    const Case cases[] = {
        {"rgb",
         rgb,
         3,
         {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 255, 0, 128, 255},
         true},
        {"rgba", rgba, 3, {100, 50, 25, 128, 0, 0, 0, 0, 1, 2, 3, 255, 255, 0, 0, 255}, false},
        {"gray", gray, 1, {0, 255, 100, 255, 200, 255, 255, 255}, true},
        {"gray+alpha", grayAlpha, 1, {100, 128, 100, 255, 0, 0, 51, 51}, false},
        {"gray 2-bit", gray2, 1, {0, 255, 85, 255, 170, 255, 255, 255}, true},
        {"palette+tRNS",
         palette,
         3,
         {255, 0, 0, 255, 0, 128, 0, 128, 0, 0, 255, 255, 255, 0, 0, 255},
         false},
        {"16-bit", wide, 3, {18, 128, 255, 255}, true},
    };
    for (const Case& c : cases) {
        const auto r = decode(writePNG(c.fixture));
        ASSERT_TRUE(r) << c.name << ": " << r.message;
        EXPECT_EQ(r.format, "png");
        EXPECT_EQ(CGImageGetWidth(r.image.get()), c.fixture.width) << c.name;
        EXPECT_EQ(CGColorSpaceGetNumberOfComponents(CGImageGetColorSpace(r.image.get())),
                  c.channels)
            << c.name;
        // No case sets a profile, so the device space that fits the channel count is expected. A
        // palette image counts as RGB.
        EXPECT_EQ(CGImageGetColorSpace(r.image.get())->kind,
                  c.channels == 1 ? CGColorSpace::Kind::deviceGray : CGColorSpace::Kind::deviceRGB);
        EXPECT_EQ(pixelsOf(r), c.pixels) << c.name;
        EXPECT_EQ(zvtest::isOpaque(r.image.get()), c.opaque) << c.name;
    }
}

// Five by five is the smallest square in which all seven Adam7 passes contain pixels, as the
// second pass starts at column 4 and the third at row 4.
TEST(ImageIOPNG, InterlacedAndProfiles) {
    PNGFixture fixture;
    fixture.width = 5;
    fixture.height = 5;
    fixture.interlaced = true;
    Bytes expected;
    for (int i = 0; i < 25; ++i) {
        // The values stay within a byte (i * 10 ends at 240) and differ for every pixel, so one
        // put in the wrong place shows up.
        fixture.raw.insert(fixture.raw.end(), {uint8_t(i * 10), uint8_t(255 - i), uint8_t(i)});
        expected.insert(expected.end(), {uint8_t(i * 10), uint8_t(255 - i), uint8_t(i), 255});
    }
    fixture.icc = testprofiles::linearRGB();
    const auto r = decode(writePNG(fixture));
    ASSERT_TRUE(r) << r.message;
    // The numbers are unchanged although the profile is linear: the image takes on the profile's
    // colour space instead of being converted.
    EXPECT_EQ(pixelsOf(r), expected);
    CFHolder<CGColorSpace> linear(testprofiles::createSpace(fixture.icc));
    EXPECT_TRUE(CFEqual(CGImageGetColorSpace(r.image.get()), linear.get()));
}

// ---- JPEG

TEST(ImageIOJPEG, GreyRGBAndTheFourInkFlavours) {
    struct Case {
        const char* name;
        JPEGFixture fixture;
        Bytes expected; // one pixel, premultiplied with alpha
        CGColorSpace::Kind kind;
    };
    const JPEGFixture gray = uniformJPEG({128});
    const JPEGFixture rgb = uniformJPEG({200, 100, 50});
    // Red as ink: no cyan, full magenta and yellow, no black.
    JPEGFixture cmyk = uniformJPEG({0, 255, 255, 0});
    // Without the Adobe marker the four components are plain ink amounts, not inverted ones, yet
    // they must give the same red as the Adobe file below.
    cmyk.adobeMarker = false;
    const JPEGFixture adobe = uniformJPEG({255, 0, 0, 255}); // Adobe's CMYK stores 255 − ink
    JPEGFixture ycck = adobe;
    ycck.ycck = true;
    JPEGFixture profiled = adobe;
    profiled.icc = testprofiles::naiveCMYK(11); // over 64 KB: several APP2 segments
    // One APP2 segment carries at most 65519 profile bytes: 65535, less 2 for the length and 14
    // for the ICC header. A longer profile has to be split and joined again on reading.
    ASSERT_GT(profiled.icc.size(), 65519u);

    const Case cases[] = {
        {"grey", gray, {128, 255}, CGColorSpace::Kind::deviceGray},
        {"rgb", rgb, {200, 100, 50, 255}, CGColorSpace::Kind::deviceRGB},
        {"cmyk", cmyk, {255, 0, 0, 255}, CGColorSpace::Kind::deviceRGB},
        {"adobe cmyk", adobe, {255, 0, 0, 255}, CGColorSpace::Kind::deviceRGB},
        {"ycck", ycck, {255, 0, 0, 255}, CGColorSpace::Kind::deviceRGB},
        {"cmyk with profile", profiled, {255, 0, 0, 255}, CGColorSpace::Kind::iccBased},
    };
    for (const Case& c : cases) {
        const auto r = decode(writeJPEG(c.fixture));
        ASSERT_TRUE(r) << c.name << ": " << r.message;
        EXPECT_EQ(r.format, "jpeg");
        EXPECT_EQ(CGImageGetWidth(r.image.get()), 8u);
        EXPECT_EQ(CGImageGetColorSpace(r.image.get())->kind, c.kind) << c.name;
        // 64 is the 8 x 8 pixels that uniformJPEG makes by default. The tolerance of 4 covers JPEG
        // rounding.
        expectNear(pixelsOf(r), repeat(c.expected, 64), 4);
        EXPECT_TRUE(zvtest::isOpaque(r.image.get()));
    }
    // The profiled CMYK file lands in sRGB.
    const auto r = decode(writeJPEG(profiled));
    // The kind checked in the loop would fit any ICC-based space, so the space itself is compared
    // here.
    CFHolder<CGColorSpace> srgb(ZVColorSpaceCreateSRGB());
    EXPECT_TRUE(CFEqual(CGImageGetColorSpace(r.image.get()), srgb.get()));
}

TEST(ImageIOJPEG, EmbeddedRGBProfileAndOrientation) {
    JPEGFixture fixture = uniformJPEG({10, 200, 30});
    fixture.icc = testprofiles::linearRGB();
    for (bool little : {true, false}) {
        for (uint16_t orientation : {uint16_t(6), uint16_t(3), uint16_t(9)}) {
            fixture.exif = exifOrientation(orientation, little);
            const auto r = decode(writeJPEG(fixture));
            ASSERT_TRUE(r) << r.message;
            // Exif orientations run from 1 to 8. The out-of-range 9 must read as 1, the same as a
            // file without Exif data, and must not fail the decode.
            EXPECT_EQ(r.orientation, orientation <= 8 ? orientation : 1);
            CFHolder<CGColorSpace> linear(testprofiles::createSpace(fixture.icc));
            EXPECT_TRUE(CFEqual(CGImageGetColorSpace(r.image.get()), linear.get()));
        }
    }
    fixture.exif.clear();
    EXPECT_EQ(decode(writeJPEG(fixture)).orientation, 1);
    // A profile of another model than the pixels is not used.
    fixture.icc = ZVBuiltInGrayProfileData();
    const auto mismatched = decode(writeJPEG(fixture));
    ASSERT_TRUE(mismatched);
    // Three-component pixels with a grey profile still decode, and get the space they would have
    // without a profile.
    EXPECT_EQ(CGImageGetColorSpace(mismatched.image.get())->kind, CGColorSpace::Kind::deviceRGB);
}

// ---- WebP

TEST(ImageIOWebP, StillImagesWithAndWithoutAlpha) {
    const Bytes opaque = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 255, 0, 128, 255};
    auto r = decode(zvtest::writeWebP(2, 2, opaque, true));
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(r.format, "webp");
    EXPECT_EQ(pixelsOf(r), opaque);
    EXPECT_TRUE(zvtest::isOpaque(r.image.get()));
    EXPECT_EQ(CGImageGetColorSpace(r.image.get())->kind, CGColorSpace::Kind::deviceRGB);

    const Bytes translucent = {200, 100, 50, 128, 255, 255, 255, 0, 1, 2, 3, 255, 255, 0, 0, 255};
    r = decode(zvtest::writeWebP(2, 2, translucent, true));
    ASSERT_TRUE(r) << r.message;
    // 200 * 128 / 255 is 100.4, so a tolerance of 1 allows for rounding either way.
    expectNear(pixelsOf(r), {100, 50, 25, 128, 0, 0, 0, 0, 1, 2, 3, 255, 255, 0, 0, 255}, 1);
    EXPECT_FALSE(zvtest::isOpaque(r.image.get()));

    const Bytes icc = testprofiles::linearRGB();
    r = decode(zvtest::webpWithChunks(zvtest::writeWebP(2, 2, opaque, true), icc, {}));
    ASSERT_TRUE(r) << r.message;
    CFHolder<CGColorSpace> linear(testprofiles::createSpace(icc));
    EXPECT_TRUE(CFEqual(CGImageGetColorSpace(r.image.get()), linear.get()));
}

TEST(ImageIOWebP, FirstFrameOfAnAnimation) {
    // Red and blue frames make a wrong or blended frame obvious; 12 is the 4 x 3 pixels of the
    // canvas.
    const Bytes first = repeat({255, 0, 0, 255}, 12);
    const Bytes second = repeat({0, 0, 255, 255}, 12);
    const auto r = decode(webpAnimation(4, 3, {first, second}));
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(CGImageGetWidth(r.image.get()), 4u);
    EXPECT_EQ(CGImageGetHeight(r.image.get()), 3u);
    EXPECT_EQ(pixelsOf(r), first);
}

// ---- Bad input, every format

TEST(ImageIO, BadInputIsReportedByKind) {
    // All the files are 40 x 40, or 1600 pixels, so the limits 1599 and 1600 test both sides of
    // the boundary for each format.
    PNGFixture pngFixture;
    pngFixture.width = 40;
    pngFixture.height = 40;
    pngFixture.raw = Bytes(40 * 40 * 3, 77);
    const JPEGFixture jpegFixture = uniformJPEG({1, 2, 3}, 40, 40);
    zvtest::AVIFFile avif;
    avif.width = avif.height = 40;
    avif.chroma = 420;
    avif.frames = {repeat({9, 8, 7, 255}, 1600)};
    const std::pair<const char*, Bytes> files[] = {
        {"png", writePNG(pngFixture)},
        {"jpeg", writeJPEG(jpegFixture)},
        {"webp", zvtest::writeWebP(40, 40, repeat({9, 8, 7, 255}, 1600), true)},
        {"gif", zvtest::writeGIF({40, 40, {9, 8, 7, 1, 2, 3}, {gifFrame(40, 40)}})},
        {"avif", zvtest::writeAVIF(avif)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // The untouched file must decode, or the failures below would prove nothing about the
        // damage.
        ASSERT_TRUE(decode(bytes));
        // Over the limit, refused from the header; 0 lifts the limit.
        auto r = decode(bytes, {1599});
        EXPECT_EQ(r.status, ZVImageDecodeStatus::tooLarge);
        EXPECT_NE(r.message.find("40 x 40"), std::string::npos) << r.message;
        EXPECT_FALSE(r.image);
        EXPECT_TRUE(decode(bytes, {1600}));
        EXPECT_TRUE(decode(bytes, {0}));
        // Truncated at several points past the signature.
        for (size_t keep :
             {std::max<size_t>(bytes.size() / 4, 12), bytes.size() / 2, bytes.size() - 10}) {
            // At least 12 bytes stay, which keeps the signature whole, including WebP's RIFF
            // header with its WEBP tag. Dropping only the last 10 bytes cuts into the PNG's
            // 12-byte end chunk, after all of its pixel data, and must still be reported.
            r = decode(Bytes(bytes.begin(), bytes.begin() + long(keep)));
            EXPECT_EQ(r.status, ZVImageDecodeStatus::corrupt) << keep;
            EXPECT_FALSE(r.message.empty());
            EXPECT_FALSE(r.image);
        }
        // Twenty bytes reach past every signature but end inside the headers; for PNG that is
        // within the IHDR chunk.
        r = decode(Bytes(bytes.begin(), bytes.begin() + 20));
        EXPECT_EQ(r.status, ZVImageDecodeStatus::corrupt);
        EXPECT_NE(r.message.find("truncated"), std::string::npos) << r.message;
        // Damaged after the signature.
        Bytes damaged = bytes;
        // Starting at 12 leaves the signature readable, so the format is still recognised. XOR
        // with a non-zero value changes each byte it touches.
        for (size_t i = 12; i < damaged.size(); i += 7)
            damaged[i] = uint8_t(damaged[i] ^ 0xA5);
        r = decode(damaged);
        EXPECT_EQ(r.status, ZVImageDecodeStatus::corrupt) << r.message;
    }
    // Data that matches no signature is unknownFormat, and so are empty input and a null pointer
    // with a non-zero size. Once a signature such as GIF89a matches, too little data is corrupt
    // instead.
    EXPECT_EQ(decode({}).status, ZVImageDecodeStatus::unknownFormat);
    EXPECT_EQ(decode({'B', 'M', 0x3A, 0, 0, 0, 0, 0}).status, ZVImageDecodeStatus::unknownFormat);
    EXPECT_EQ(decode({'G', 'I', 'F', '8', '9', 'a', 0, 0}).status, ZVImageDecodeStatus::corrupt);
    EXPECT_EQ(ZVImageDecodeData(nullptr, 5).status, ZVImageDecodeStatus::unknownFormat);
}

TEST(ImageIO, JPEGScanDataEndingEarlyIsTruncatedWithOrWithoutItsEndMarker) {
    JPEGFixture fixture;
    fixture.width = 64;
    fixture.height = 64;
    const Bytes whole = writeJPEG(fixture);
    const Bytes end = {0xFF, 0xD9};
    // The edits below drop or re-append the last two bytes, so they rely on the writer ending with
    // this marker.
    ASSERT_TRUE(std::equal(end.begin(), end.end(), whole.end() - 2));
    // The header's height claimed ten times over, and the file cut in the middle, each with and
    // without the end marker after the data.
    Bytes tall = whole;
    // Finds the baseline frame header, FF C0. After the marker come a two-byte length and a
    // one-byte precision, so the height sits at offsets 5 and 6, high byte first.
    for (size_t i = 0; i + 8 < tall.size(); ++i)
        if (tall[i] == 0xFF && tall[i + 1] == 0xC0) {
            // 640 is 0x0280, so the two bytes become 0x02 and 0x80, ten times the true height of
            // 64.
            tall[i + 5] = 640 >> 8;
            tall[i + 6] = 640 & 0xFF;
            break;
        }
    const Bytes cut(whole.begin(), whole.begin() + long(whole.size() / 2));
    Bytes cutWithEnd = cut;
    cutWithEnd.insert(cutWithEnd.end(), end.begin(), end.end());
    const Bytes tallWithoutEnd(tall.begin(), tall.end() - 2);
    struct Case {
        const char* name;
        // A reference, so the vectors named in the table must outlive it.
        const Bytes& bytes;
        const char* rows; // " of N rows decoded"
    };
    const Case cases[] = {{"cut", cut, " of 64 rows decoded"},
                          {"cut, end marker", cutWithEnd, " of 64 rows decoded"},
                          {"tall", tall, " of 640 rows decoded"},
                          {"tall, no end marker", tallWithoutEnd, " of 640 rows decoded"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = decode(c.bytes);
        EXPECT_EQ(r.status, ZVImageDecodeStatus::corrupt);
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(r.message.rfind("JPEG data is truncated: ", 0), 0u) << r.message;
        // Only the total is checked, because the number of rows recovered before the cut depends
        // on the encoded data.
        EXPECT_NE(r.message.find(c.rows), std::string::npos) << r.message;
        EXPECT_FALSE(r.image);
    }
    // A warning that loses no pixel: stray bytes before the end marker.
    Bytes stray(whole.begin(), whole.end() - 2);
    stray.insert(stray.end(), {0x12, 0x34, 0x56, 0xFF, 0xD9});
    const auto r = decode(stray);
    ASSERT_TRUE(r) << r.message;
    // JPEG is lossy, so the reference is the decoded undamaged file and not the fixture's pixels.
    const auto clean = decode(whole);
    EXPECT_EQ(pixelsOf(r), pixelsOf(clean));
}

TEST(ImageIO, FilesAreReadOrReported) {
    PNGFixture fixture;
    fixture.raw = Bytes(12, 40);
    const std::string path = ::testing::TempDir() + "zvui-imageio-test.png";
    zvtest::writeFile(path, writePNG(fixture));
    const auto r = ZVImageDecodeFile(path);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(pixelsOf(r), repeat({40, 40, 40, 255}, 4));
    // Removing the file lets the same path serve as the one that cannot be read.
    std::remove(path.c_str());

    const auto missing = ZVImageDecodeFile(path);
    EXPECT_EQ(missing.status, ZVImageDecodeStatus::cannotReadFile);
    EXPECT_NE(missing.message.find(path), std::string::npos);
    // A directory exists, and some systems even let it be opened, but it has no bytes to read; it
    // must give the same status.
    EXPECT_EQ(ZVImageDecodeFile(::testing::TempDir()).status, ZVImageDecodeStatus::cannotReadFile);
}

TEST(ImageIO, MemoryReaderGivesWhatIsLeftAndMarksAReadPastTheEnd) {
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    struct Case {
        size_t wanted;
        size_t count;
        bool endedEarly;
        size_t position;
    };
    // Reads one after another from the same reader.
    const Case cases[] = {{2, 2, false, 2}, {0, 0, false, 2}, {3, 3, false, 5}, {1, 0, true, 5}};
    // The position carries over from read to read: 2, then 2 after an empty read, then 5. Reading
    // exactly up to the end does not set endedEarly; asking for one more byte at position 5 copies
    // nothing and sets it.
    zvimageio::MemoryReader reader{bytes, sizeof bytes};
    uint8_t out[8] = {};
    size_t copied = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(reader.read(out + copied, c.wanted), c.count);
        copied += c.count;
        EXPECT_EQ(reader.endedEarly, c.endedEarly);
        EXPECT_EQ(reader.position, c.position);
    }
    EXPECT_EQ(Bytes(out, out + copied), Bytes(bytes, bytes + 5));

    zvimageio::MemoryReader shortRead{bytes, sizeof bytes};
    // Seven bytes are wanted and five are left: the reader hands over the five and still marks the
    // early end.
    EXPECT_EQ(shortRead.read(out, 7), 5u);
    EXPECT_TRUE(shortRead.endedEarly);
}

TEST(ImageIO, DamagedDataResultsNameTheFormat) {
    // Both builders give the status corrupt, so only the message tells truncation from other
    // damage. The first argument becomes the result's format and the second the name used in the
    // message; the detail after the colon can be left out for truncated().
    const struct {
        ZVImageDecodeResult result;
        const char* format;
        const char* message;
    } cases[] = {
        {zvimageio::corrupt("png", "PNG", "bad CRC"), "png", "PNG data is corrupt: bad CRC"},
        {zvimageio::truncated("webp", "WebP"), "webp", "WebP data is truncated"},
        {zvimageio::truncated("jpeg", "JPEG", "3 of 8 rows decoded"), "jpeg",
         "JPEG data is truncated: 3 of 8 rows decoded"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.status, ZVImageDecodeStatus::corrupt) << c.message;
        EXPECT_EQ(c.result.format, c.format);
        EXPECT_EQ(c.result.message, c.message);
        EXPECT_FALSE(c.result.image);
    }
}

} // namespace
