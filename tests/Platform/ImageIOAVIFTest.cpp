#include <ZVUIUtil/Platform/CGColorMatching.h>
#include <ZVUIUtil/Platform/Codecs/ISOBoxes.h>
#include <ZVUIUtil/Platform/ImageIO.h>

#include "support/AVIFWriter.h"
#include "support/StoredPixels.h"
#include "support/TestProfiles.h"

#include <avif/avif.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using zvtest::AVIFFile;
using zvtest::Bytes;

ZVImageDecodeResult decode(const Bytes& bytes, ZVImageDecodeOptions options = {}) {
    return ZVImageDecodeData(bytes.data(), bytes.size(), options);
}

// Straight RGBA pixels: a gradient of `step` a pixel, with alpha falling across the rows when
// `alpha`.
Bytes gradient(uint32_t width, uint32_t height, bool alpha, uint32_t step = 20) {
    Bytes out;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            out.insert(out.end(), {uint8_t(40 + x * step), uint8_t(200 - y * step), uint8_t(90),
                                   uint8_t(alpha ? 255 - y * 30 : 255)});
    return out;
}

Bytes premultiplied(Bytes rgba) {
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            rgba[i + k] = uint8_t((rgba[i + k] * rgba[i + 3] + 127) / 255);
    return rgba;
}

AVIFFile fileOf(Bytes rgba, uint32_t width = 8, uint32_t height = 8) {
    AVIFFile file;
    file.width = width;
    file.height = height;
    file.frames = {std::move(rgba)};
    return file;
}

// Every depth and chroma subsampling decodes to 8 bits near the source (a smooth gradient, so
// that subsampled chroma loses little); lossless files with alpha decode exactly, premultiplied.
TEST(ImageIOAVIF, DepthsChromaAndAlpha) {
    const Bytes opaque = gradient(8, 8, false, 6);
    for (int depth : {8, 10, 12}) {
        for (int chroma : {444, 422, 420}) {
            SCOPED_TRACE(std::to_string(depth) + " bits, " + std::to_string(chroma));
            AVIFFile file = fileOf(opaque);
            file.depth = depth;
            file.chroma = chroma;
            const auto r = decode(zvtest::writeAVIF(file));
            ASSERT_TRUE(r) << r.message;
            EXPECT_EQ(r.format, "avif");
            EXPECT_TRUE(zvtest::isOpaque(r.image.get()));
            const Bytes got = zvtest::storedPixels(r.image.get());
            ASSERT_EQ(got.size(), opaque.size());
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], opaque[i], 8) << i;
        }
    }
    for (int depth : {8, 10, 12}) {
        SCOPED_TRACE(std::to_string(depth) + " bits, lossless with alpha");
        AVIFFile file = fileOf(gradient(8, 8, true));
        file.depth = depth;
        file.lossless = true;
        file.alpha = true;
        const auto r = decode(zvtest::writeAVIF(file));
        ASSERT_TRUE(r) << r.message;
        EXPECT_FALSE(zvtest::isOpaque(r.image.get()));
        EXPECT_EQ(zvtest::storedPixels(r.image.get()), premultiplied(gradient(8, 8, true)));
    }
}

// The space: the embedded profile; else the colour primaries and transfer as a profile (checked
// by matching a mid grey into sRGB); device RGB for sRGB and unspecified ones.
TEST(ImageIOAVIF, ProfileOrColourPrimariesAndTransfer) {
    const auto spaceOf = [](const AVIFFile& file) {
        const auto r = decode(zvtest::writeAVIF(file));
        EXPECT_TRUE(r) << r.message;
        return CFHolder<CGColorSpace>(r ? CGColorSpaceRetain(CGImageGetColorSpace(r.image.get()))
                                        : nullptr);
    };
    AVIFFile withProfile = fileOf(gradient(8, 8, false));
    withProfile.icc = testprofiles::linearRGB();
    withProfile.primaries = 9; // ignored beside the profile
    CFHolder<CGColorSpace> linear(testprofiles::createSpace(withProfile.icc));
    EXPECT_TRUE(CFEqual(spaceOf(withProfile).get(), linear.get()));

    CFHolder<CGColorSpace> device(CGColorSpaceCreateDeviceRGB());
    CFHolder<CGColorSpace> srgb(ZVColorSpaceCreateSRGB());
    struct Case {
        uint16_t primaries, transfer;
        double grey; // what 0.5 in the file is in sRGB; < 0 for device RGB
    };
    const Case cases[] = {
        {2, 2, -1},        // unspecified
        {1, 13, -1},       // sRGB
        {1, 8, 0.735357},  // linear: 0.5 of sRGB's full scale
        {1, 4, 0.503862},  // gamma 2.2: 0.5^2.2 = 0.2176 linear
        {9, 16, 0.704484}, // PQ: 0.5 is 92.2 cd/m², 0.454 of the 203 of white
        {1, 18, 0.596537}, // HLG: 0.5 is 0.3145 of the scene light at 0.75
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.primaries) + "/" + std::to_string(c.transfer));
        AVIFFile file = fileOf(gradient(8, 8, false));
        file.primaries = c.primaries;
        file.transfer = c.transfer;
        const auto space = spaceOf(file);
        if (c.grey < 0) {
            EXPECT_TRUE(CFEqual(space.get(), device.get()));
            continue;
        }
        ASSERT_EQ(CGColorSpaceGetModel(space.get()), kCGColorSpaceModelRGB);
        const auto transform =
            ZVColorTransformGet(space.get(), srgb.get(), ZVColorPrecision::float64);
        ASSERT_TRUE(transform);
        const double in[3] = {0.5, 0.5, 0.5};
        double out[3];
        transform->convert(in, out);
        EXPECT_NEAR(out[0], c.grey, 1e-3);
        EXPECT_NEAR(out[1], c.grey, 1e-3);
        EXPECT_NEAR(out[2], c.grey, 1e-3);
    }
}

// irot and imir, the rotation before the mirror, as the EXIF orientation; the pixels as stored.
TEST(ImageIOAVIF, RotationAndMirrorAreTheOrientation) {
    struct Case {
        int rotation, mirror, orientation;
    };
    const Case cases[] = {
        {-1, -1, 1}, {0, -1, 1}, {1, -1, 8}, {2, -1, 3}, {3, -1, 6}, {-1, 0, 4}, {-1, 1, 2},
        {1, 0, 5},   {3, 0, 7},  {2, 0, 2},  {1, 1, 7},  {3, 1, 5},  {2, 1, 4},
    };
    const Bytes pixels = gradient(8, 6, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rotation) + " " + std::to_string(c.mirror));
        AVIFFile file = fileOf(pixels, 8, 6);
        file.lossless = true;
        file.rotation = c.rotation;
        file.mirror = c.mirror;
        const auto r = decode(zvtest::writeAVIF(file));
        ASSERT_TRUE(r) << r.message;
        EXPECT_EQ(r.orientation, c.orientation);
        EXPECT_EQ(CGImageGetWidth(r.image.get()), 8u);
        EXPECT_EQ(zvtest::storedPixels(r.image.get()), pixels);
    }
}

// The cells of a grid make one image, though each is coded smaller than the whole.
TEST(ImageIOAVIF, GridCellsMakeOneImage) {
    AVIFFile file = fileOf(Bytes(64 * 64 * 4, 40), 64, 64);
    file.lossless = true;
    file.grid = true;
    file.frames.push_back(Bytes(64 * 64 * 4, 200));
    const auto r = decode(zvtest::writeAVIF(file));
    ASSERT_TRUE(r) << r.message;
    ASSERT_EQ(CGImageGetWidth(r.image.get()), 128u);
    ASSERT_EQ(CGImageGetHeight(r.image.get()), 64u);
    const Bytes got = zvtest::storedPixels(r.image.get());
    EXPECT_EQ(got[0], 40);
    EXPECT_EQ(got[(64 * 128 - 1) * 4], 200);
}

TEST(ImageIOAVIF, FirstImageOfASequence) {
    AVIFFile file = fileOf(gradient(8, 8, false));
    file.lossless = true;
    file.frames.push_back(Bytes(8 * 8 * 4, 255));
    file.frames.push_back(Bytes(8 * 8 * 4, 0));
    const Bytes bytes = zvtest::writeAVIF(file);
    ASSERT_EQ(std::memcmp(bytes.data() + 8, "avis", 4), 0);
    const auto r = decode(bytes);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(zvtest::storedPixels(r.image.get()), gradient(8, 8, false));
}

// Sizes that the container claims, the limit held to the larger of the container's and the coded
// frame's, and files that end early.
TEST(ImageIOAVIF, DamagedFilesAreReportedByKind) {
    const Bytes good = zvtest::writeAVIF(fileOf(gradient(8, 8, false)));
    const auto withSize = [&](uint32_t width, uint32_t height) {
        Bytes b = good;
        const auto at = std::search(b.begin(), b.end(), std::begin("ispe"), std::end("ispe") - 1);
        EXPECT_NE(at, b.end());
        for (size_t k = 0; k < 4; ++k) {
            at[8 + long(k)] = uint8_t(width >> (24 - 8 * k));
            at[12 + long(k)] = uint8_t(height >> (24 - 8 * k));
        }
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        ZVImageDecodeStatus status;
        std::string message;
        uint64_t maxPixels = kZVImageDefaultMaxPixels;
    };
    const Case cases[] = {
        {"16000 x 16000", withSize(16000, 16000), ZVImageDecodeStatus::tooLarge,
         "AVIF image of 16000 x 16000 pixels is over the limit of 100000000 pixels"},
        {"65535 x 65535", withSize(65535, 65535), ZVImageDecodeStatus::tooLarge,
         "AVIF image is over the limit of 100000000 pixels (Item ID [1] dimensions are too large "
         "[65535x65535])"},
        {"40000 x 1", withSize(40000, 1), ZVImageDecodeStatus::tooLarge,
         "AVIF image is over the limit of 100000000 pixels (Item ID [1] dimensions are too large "
         "[40000x1])"},
        {"zero", withSize(0, 0), ZVImageDecodeStatus::corrupt, "AVIF data is corrupt: "},
        {"smaller than the frame", withSize(4, 8), ZVImageDecodeStatus::corrupt,
         "AVIF data is corrupt: its image is 8 x 8 pixels, its container says 4 x 8"},
        {"larger than the frame", withSize(16, 16), ZVImageDecodeStatus::corrupt,
         "AVIF data is corrupt: its image is 8 x 8 pixels, its container says 16 x 16"},
        {"frame over the limit", withSize(4, 4), ZVImageDecodeStatus::tooLarge,
         "AVIF image of 8 x 8 pixels is over the limit of 50 pixels", 50},
        {"container over the limit", withSize(16, 16), ZVImageDecodeStatus::tooLarge,
         "AVIF image of 16 x 16 pixels is over the limit of 100 pixels", 100},
        {"cut in the header", Bytes(good.begin(), good.begin() + 40), ZVImageDecodeStatus::corrupt,
         "AVIF data is truncated"},
        {"cut in the image", Bytes(good.begin(), good.end() - 10), ZVImageDecodeStatus::corrupt,
         "AVIF data is truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVImageDecodeOptions options;
        options.maxPixels = c.maxPixels;
        const auto r = decode(c.bytes, options);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message.substr(0, c.message.size()), c.message) << r.message;
        EXPECT_EQ(r.format, "avif");
        EXPECT_FALSE(r.image);
    }
}

// A file cut anywhere past its brand, in a box header, in the metadata or in the image data, is
// truncated; a cut in the first 12 bytes leaves no brand to recognise.
// The sizes the container's ispe properties give, which tell libavif's refusal of a size from
// damage.
TEST(ImageIOAVIF, SpatialExtentsOfTheItems) {
    const Bytes good = zvtest::writeAVIF(fileOf(gradient(8, 4, false), 8, 4));
    const auto ispe =
        std::search(good.begin(), good.end(), std::begin("ispe"), std::end("ispe") - 1);
    ASSERT_NE(ispe, good.end());
    const auto cutAt = [&](std::ptrdiff_t offset) { return Bytes(good.begin(), ispe + offset); };
    const struct {
        const char* name;
        Bytes bytes;
        std::vector<std::pair<uint32_t, uint32_t>> extents;
    } cases[] = {
        {"whole", good, {{8, 4}}},
        {"cut within the ispe", cutAt(10), {}},
        {"cut before the ispe", cutAt(-4), {}},
        {"no meta box", Bytes(good.begin(), good.begin() + 24), {}},
        {"empty", Bytes(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<uint32_t, uint32_t>> extents;
        for (const auto& e : zvimageio::isoSpatialExtents(c.bytes.data(), c.bytes.size()))
            extents.emplace_back(e.width, e.height);
        EXPECT_EQ(extents, c.extents);
    }
}

TEST(ImageIOAVIF, EveryCutIsTruncated) {
    AVIFFile file = fileOf(gradient(8, 8, true));
    file.alpha = true;
    const Bytes good = zvtest::writeAVIF(file);
    for (size_t keep = 12; keep < good.size(); ++keep) {
        const auto r = decode(Bytes(good.begin(), good.begin() + long(keep)));
        EXPECT_EQ(r.status, ZVImageDecodeStatus::corrupt) << keep;
        EXPECT_EQ(r.message, "AVIF data is truncated") << keep;
    }
}

// Straight RGBA pixels of libavif's own conversion of the file's first image to 16 bits with its
// best chroma upsampling, rounded to 8 bits: the reference of the 8-bit decode.
Bytes referenceDecode(const Bytes& bytes) {
    const std::unique_ptr<avifDecoder, void (*)(avifDecoder*)> decoder(avifDecoderCreate(),
                                                                       avifDecoderDestroy);
    EXPECT_EQ(avifDecoderSetIOMemory(decoder.get(), bytes.data(), bytes.size()), AVIF_RESULT_OK);
    EXPECT_EQ(avifDecoderParse(decoder.get()), AVIF_RESULT_OK);
    EXPECT_EQ(avifDecoderNextImage(decoder.get()), AVIF_RESULT_OK);
    const avifImage* image = decoder->image;
    std::vector<uint16_t> deep(size_t(image->width) * image->height * 4);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.depth = 16;
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.chromaUpsampling = AVIF_CHROMA_UPSAMPLING_BEST_QUALITY;
    rgb.avoidLibYUV = AVIF_TRUE;
    rgb.pixels = reinterpret_cast<uint8_t*>(deep.data());
    rgb.rowBytes = image->width * 8;
    EXPECT_EQ(avifImageYUVToRGB(image, &rgb), AVIF_RESULT_OK);
    Bytes out;
    for (uint16_t v : deep)
        out.push_back(uint8_t((v * 255u + 32767u) / 65535u));
    return out;
}

// Subsampled chroma is upsampled smoothly at every depth: within one level of the reference, on
// colours that change every pixel.
TEST(ImageIOAVIF, SubsampledChromaIsUpsampledSmoothly) {
    Bytes stripes;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            stripes.insert(stripes.end(),
                           {uint8_t((x * 97 + y * 13) % 256), uint8_t((x * 41 + y * 71) % 256),
                            uint8_t((x * 29 + y * 53) % 256), 255});
    for (int depth : {8, 10, 12}) {
        for (int chroma : {422, 420}) {
            SCOPED_TRACE(std::to_string(depth) + " bits, " + std::to_string(chroma));
            AVIFFile file = fileOf(stripes, 16, 16);
            file.depth = depth;
            file.chroma = chroma;
            const Bytes bytes = zvtest::writeAVIF(file);
            const auto r = decode(bytes);
            ASSERT_TRUE(r) << r.message;
            const Bytes got = zvtest::storedPixels(r.image.get());
            const Bytes want = referenceDecode(bytes);
            ASSERT_EQ(got.size(), want.size());
            int worst = 0;
            for (size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, std::abs(int(got[i]) - int(want[i])));
            EXPECT_LE(worst, 1);
        }
    }
}

// The file with `obu` put after the sequence header of its one AV1 sample (the last data of the
// file), its media data box and the item's extent made longer to hold it.
Bytes withOBUAfterSequenceHeader(Bytes file, const Bytes& obu) {
    const std::unique_ptr<avifDecoder, void (*)(avifDecoder*)> decoder(avifDecoderCreate(),
                                                                       avifDecoderDestroy);
    avifDecoderSetIOMemory(decoder.get(), file.data(), file.size());
    avifExtent extent{};
    EXPECT_EQ(avifDecoderParse(decoder.get()), AVIF_RESULT_OK);
    EXPECT_EQ(avifDecoderNthImageMaxExtent(decoder.get(), 0, &extent), AVIF_RESULT_OK);
    EXPECT_EQ(extent.offset + extent.size, file.size());
    const auto bigEndian = [](uint32_t value) {
        return Bytes{uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                     uint8_t(value)};
    };
    const auto replace = [&](const char* after, const Bytes& from, const Bytes& to) {
        const auto start = std::search(file.begin(), file.end(), after, after + 4);
        const auto at = std::search(start, file.end(), from.begin(), from.end());
        EXPECT_NE(at, file.end()) << after;
        std::copy(to.begin(), to.end(), at);
    };
    const auto grow = uint32_t(obu.size());
    const auto mdat =
        std::search(file.begin(), file.end(), std::begin("mdat"), std::end("mdat") - 1);
    const uint32_t mdatSize = uint32_t(file.end() - mdat + 4);
    std::copy_n(bigEndian(mdatSize + grow).begin(), 4, mdat - 4);
    replace("iloc", bigEndian(uint32_t(extent.size)), bigEndian(uint32_t(extent.size) + grow));
    size_t at = size_t(extent.offset);
    while ((file[at] >> 3 & 0xF) != 1) // OBUs before the sequence header, of sizes below 128
        at += 2 + file[at + 1];
    at += 2 + file[at + 1];
    file.insert(file.begin() + long(at), obu.begin(), obu.end());
    return file;
}

// The AV1 decoder's messages (here on a metadata OBU of a type it does not know) do not reach
// the standard error stream.
TEST(ImageIOAVIF, DecoderMessagesAreNotPrinted) {
    const Bytes pixels = gradient(8, 8, false, 6);
    const Bytes metadata{0x2A, 0x02, 56, 0x80}; // metadata_type 56, then the trailing bits
    const Bytes bytes = withOBUAfterSequenceHeader(zvtest::writeAVIF(fileOf(pixels)), metadata);
    testing::internal::CaptureStderr();
    const auto r = decode(bytes);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(r) << r.message;
    const Bytes got = zvtest::storedPixels(r.image.get());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], pixels[i], 8) << i;
}

} // namespace
