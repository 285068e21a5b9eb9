// The row conversion with its cache of converted pixels against converting without it and against
// each pixel matched on its own, over every premultiplied grey pixel and every alpha of RGB ones.
#include <ZVUIUtil/Platform/CGColorMatching.h>
#include <ZVUIUtil/Platform/ZVRowConverterInternal.h>

#include "support/TestProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Every stored grey pixel (grey at most alpha), then the same again.
Bytes everyGreyPixel() {
    Bytes row;
    for (int a = 0; a < 256; ++a)
        for (int g = 0; g <= a; ++g)
            row.insert(row.end(), {static_cast<uint8_t>(g), static_cast<uint8_t>(a)});
    Bytes twice = row;
    twice.insert(twice.end(), row.begin(), row.end());
    return twice;
}

// For every alpha, every red at most alpha with green and blue beside it; then random opaque and
// translucent colours, more than the cache has slots, repeated in a shuffled order.
Bytes everyRGBAlpha() {
    Bytes row;
    const auto add = [&row](unsigned r, unsigned g, unsigned b, unsigned a) {
        row.insert(row.end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                               static_cast<uint8_t>(b), static_cast<uint8_t>(a)});
    };
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned r = 0; r <= a; ++r)
            add(r, a - r, r / 2, a);
    std::mt19937 random(5);
    std::vector<uint32_t> colours(40000);
    for (uint32_t& c : colours) {
        const unsigned a = random() % 3 == 0 ? random() % 256 : 255;
        c = (random() % (a + 1)) | (random() % (a + 1)) << 8 | (random() % (a + 1)) << 16 | a << 24;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const uint32_t c : colours)
            add(c & 255, c >> 8 & 255, c >> 16 & 255, c >> 24);
        std::shuffle(colours.begin(), colours.end(), random);
    }
    return row;
}

// Each pixel matched alone: straight 16-bit components (p × 257 when opaque), matched, then
// premultiplied and rounded; alpha 0 gives 0.
Bytes matchedOneByOne(const Bytes& row, size_t channels, CGColorSpaceRef source,
                      CGColorSpaceRef target) {
    const auto transform = ZVColorTransformGet(source, target, ZVColorPrecision::uint16);
    const size_t count = row.size() / (channels + 1);
    Bytes out(count * 4);
    for (size_t x = 0; x < count; ++x) {
        const uint8_t* p = &row[x * (channels + 1)];
        const unsigned a = p[channels];
        if (a == 0) continue;
        uint16_t in[3], rgb[3];
        for (size_t i = 0; i < channels; ++i)
            in[i] = static_cast<uint16_t>(a == 255 ? p[i] * 257u
                                                   : std::min(65535u, (p[i] * 65535u + a / 2) / a));
        transform->convert(in, rgb, 1);
        for (size_t i = 0; i < 3; ++i)
            out[x * 4 + i] = static_cast<uint8_t>((rgb[i] * a + 32767u) / 65535u);
        out[x * 4 + 3] = static_cast<uint8_t>(a);
    }
    return out;
}

// The first pixel at which `row` (width × 4 bytes) differs from `expected`, or -1.
long firstDifference(const uint8_t* row, const Bytes& expected) {
    for (size_t i = 0; i < expected.size(); ++i)
        if (row[i] != expected[i]) return static_cast<long>(i / 4);
    return -1;
}

struct Case {
    const char* name;
    CFHolder<CGColorSpace> source, target;
};

TEST(ZVRowConverter, RememberedAndUnrememberedRowsEqualPixelsMatchedOneByOne) {
    std::vector<Case> cases;
    const auto space = [](const std::vector<uint8_t>& icc) {
        return CFHolder<CGColorSpace>(testprofiles::createSpace(icc));
    };
    cases.push_back({"device grey to device RGB",
                     CFHolder<CGColorSpace>(CGColorSpaceCreateDeviceGray()),
                     CFHolder<CGColorSpace>(CGColorSpaceCreateDeviceRGB())});
    cases.push_back({"linear grey to device RGB", space(testprofiles::linearGray()),
                     CFHolder<CGColorSpace>(CGColorSpaceCreateDeviceRGB())});
    cases.push_back({"device grey to linear RGB",
                     CFHolder<CGColorSpace>(CGColorSpaceCreateDeviceGray()),
                     space(testprofiles::linearRGB())});
    cases.push_back({"linear RGB to device RGB", space(testprofiles::linearRGB()),
                     CFHolder<CGColorSpace>(CGColorSpaceCreateDeviceRGB())});
    cases.push_back({"sRGB profile to device RGB", CFHolder<CGColorSpace>(ZVColorSpaceCreateSRGB()),
                     CFHolder<CGColorSpace>(CGColorSpaceCreateDeviceRGB())});
    cases.push_back({"device RGB to linear RGB",
                     CFHolder<CGColorSpace>(CGColorSpaceCreateDeviceRGB()),
                     space(testprofiles::linearRGB())});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t channels = CGColorSpaceGetNumberOfComponents(c.source.get());
        const Bytes row = channels == 1 ? everyGreyPixel() : everyRGBAlpha();
        const size_t width = row.size() / (channels + 1);
        const CFHolder<CGImage> image(ZVImageCreate(width, 1, c.source.get(), Bytes(row), false));
        ASSERT_TRUE(image);
        const Bytes expected = matchedOneByOne(row, channels, c.source.get(), c.target.get());
        zvdrawing::RowConverter remembering(image.get(), width, c.target.get(), true);
        zvdrawing::RowConverter plain(image.get(), width, c.target.get(), false);
        // The remembering converter's second row takes every pixel from its cache.
        for (int pass = 0; pass < 2; ++pass) {
            Bytes fast(width * 4), general(width * 4);
            const uint8_t* fastRow = remembering.convert(row.data(), fast.data());
            const uint8_t* generalRow = plain.convert(row.data(), general.data());
            EXPECT_EQ(firstDifference(fastRow, expected), -1) << "pass " << pass;
            EXPECT_EQ(firstDifference(generalRow, expected), -1) << "pass " << pass;
        }
    }
}

} // namespace
