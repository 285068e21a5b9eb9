/*
 * Draws into small bitmaps and compares the bytes with values worked out beforehand, and checks
 * how colour spaces, colours and images are created, copied and refused. The drawing tests share
 * one path: a helper builds a context, a fill or an image draw paints it, and the pixel is read
 * back in one channel order whatever the layout in memory. Pixels are premultiplied throughout, so
 * a colour byte is normally no larger than its alpha. The tests share no mutable state, and the
 * random ones use fixed seeds, so a failure repeats.
 */
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/CGColorMatching.h>
#include <ZVUIUtil/Platform/ZVICCProfile.h>

#include "support/StoredPixels.h"
#include "support/TestProfiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Gives the caller ownership of the created reference. Keep the holder in a named variable for as
// long as the raw pointer from get() is in use.
CFHolder<CGColorSpace> deviceRGB() {
    return CFHolder<CGColorSpace>(CGColorSpaceCreateDeviceRGB());
}

// Pixel n of a context as red, green, blue, alpha.
std::array<int, 4> rgbaAt(CGContextRef context, size_t x, size_t y) {
    // Rows are stepped by the context's own bytes per row, so padded rows would also read
    // correctly. Neither x nor y is checked against the bitmap's size.
    const uint8_t* p = static_cast<const uint8_t*>(CGBitmapContextGetData(context)) +
                       y * CGBitmapContextGetBytesPerRow(context) + x * 4;
    // 0x2002 is premultiplied alpha first in a little-endian 32-bit word, so memory holds blue,
    // green, red, alpha. Anything else is read as 0x4002, the big-endian form, with alpha first in
    // memory. A test that uses a third layout has to extend this function.
    if (CGBitmapContextGetBitmapInfo(context) == 0x2002) return {p[2], p[1], p[0], p[3]};
    return {p[1], p[2], p[3], p[0]};
}

// Takes tightly packed RGBA bytes that are already premultiplied; a null space means device RGB.
// The opaque flag is worked out from the pixels, so callers cannot pass one that contradicts them.
CFHolder<CGImage> rgbaImage(size_t w, size_t h, Bytes pixels, CGColorSpaceRef space = nullptr) {
    CFHolder<CGColorSpace> rgb = deviceRGB();
    bool opaque = true;
    // Starts at the first alpha byte and visits one in each pixel; a single value below 255 makes
    // the image non-opaque.
    for (size_t i = 3; i < pixels.size(); i += 4)
        opaque = opaque && pixels[i] == 255;
    return CFHolder<CGImage>(
        ZVImageCreate(w, h, space ? space : rgb.get(), std::move(pixels), opaque));
}

// Null data makes the context allocate its own bitmap. Rows are exactly w × 4 bytes with no
// padding, which the thread test relies on when it compares whole bitmaps at once.
CFHolder<CGContext> context(size_t w, size_t h, CGBitmapInfo info,
                            CGColorSpaceRef space = nullptr) {
    CFHolder<CGColorSpace> rgb = deviceRGB();
    return CFHolder<CGContext>(
        CGBitmapContextCreate(nullptr, w, h, 8, w * 4, space ? space : rgb.get(), info));
}

// The components must include the alpha after the colour channels, four values for an RGB space,
// because only a bare pointer reaches CGColorCreate and a short vector would be read past its end.
void fill(CGContextRef c, CGColorSpaceRef space, std::vector<double> components, CGRect rect) {
    CFHolder<const CGColor> color(CGColorCreate(space, components.data()));
    CGContextSetFillColorWithColor(c, color.get());
    CGContextFillRect(c, rect);
}

TEST(CGColorSpace, ICCSpacesCompareByProfileAndModel) {
    const Bytes& srgbBytes = ZVBuiltInSRGBProfileData();
    CFHolder<CGColorSpace> a(testprofiles::createSpace(srgbBytes));
    Bytes redated = srgbBytes;
    // XOR with a nonzero value is certain to change the byte, so the two profiles differ in their
    // data, yet the spaces must still compare equal.
    redated[25] ^= 0x5A; // creation date differs
    CFHolder<CGColorSpace> b(testprofiles::createSpace(redated));
    CFHolder<CGColorSpace> linear(testprofiles::createSpace(testprofiles::linearRGB()));
    CFHolder<CGColorSpace> rgb = deviceRGB();
    ASSERT_TRUE(a && b && linear);
    EXPECT_TRUE(CFEqual(a.get(), b.get()));
    EXPECT_FALSE(CFEqual(a.get(), linear.get()));
    EXPECT_FALSE(CFEqual(a.get(), rgb.get())); // device RGB matches as sRGB but is its own space
    EXPECT_EQ(CGColorSpaceGetModel(a.get()), kCGColorSpaceModelRGB);

    CFHolder<CGColorSpace> gray(testprofiles::createSpace(ZVBuiltInGrayProfileData()));
    CFHolder<CGColorSpace> cmyk(testprofiles::createSpace(testprofiles::naiveCMYK()));
    EXPECT_EQ(CGColorSpaceGetModel(gray.get()), kCGColorSpaceModelMonochrome);
    EXPECT_EQ(CGColorSpaceGetModel(cmyk.get()), kCGColorSpaceModelCMYK);

    // 200 bytes is more than the 128 of an ICC header, so this input has to be refused for its
    // content and not merely for being too short.
    const Bytes garbage(200, 7);
    EXPECT_FALSE(CFHolder<CGColorSpace>(testprofiles::createSpace(garbage)));
    EXPECT_FALSE(CFHolder<CGColorSpace>(testprofiles::createSpace(testprofiles::lab())));
    EXPECT_EQ(CGColorSpaceCreateWithICCProfile(nullptr), nullptr);

    // The profile must come back byte for byte as it was given, not rebuilt from parsed values.
    CFHolder<const CFData> copied(CGColorSpaceCopyICCData(linear.get()));
    EXPECT_EQ(Bytes(CFDataGetBytePtr(copied.get()),
                    CFDataGetBytePtr(copied.get()) + CFDataGetLength(copied.get())),
              testprofiles::linearRGB());
}

TEST(CGColor, KeepsComponentsAndSpace) {
    CFHolder<CGColorSpace> rgb = deviceRGB();
    // 1.2 and -0.1 lie outside the range of the space on purpose: a colour keeps them as given,
    // and clamping happens only when it is painted.
    const double components[4] = {1.2, -0.1, 0.5, 1};
    CFHolder<const CGColor> color(CGColorCreate(rgb.get(), components));
    ASSERT_TRUE(color);
    ASSERT_EQ(CGColorGetNumberOfComponents(color.get()), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(CGColorGetComponents(color.get())[i], components[i]);
    // Compares pointers, so the colour must hold the very space it was created with and not an
    // equal one.
    EXPECT_EQ(CGColorGetColorSpace(color.get()), rgb.get());
    EXPECT_EQ(CGColorCreate(nullptr, components), nullptr);
    // Releasing null has to be harmless; the check is that the call returns.
    CGColorRelease(nullptr);
}

TEST(CGContextFillRect, EveryLevelNOver255LandsOnN) {
    CFHolder<CGColorSpace> rgb = deviceRGB();
    for (CGBitmapInfo info : {0x2002u, 0x4002u}) {
        for (int n = 0; n <= 255; ++n) {
            auto c = context(1, 1, info);
            // A level that has passed through single precision can lie slightly below or above n /
            // 255. Scaling by 255 and truncating could then give n - 1, so the fill has to round
            // to the nearest level.
            const double single = static_cast<double>(static_cast<float>(n) / 255.0f);
            const double exact = n / 255.0;
            fill(c.get(), rgb.get(), {single, exact, single, 1.0}, CGRectMake(0, 0, 1, 1));
            EXPECT_EQ(rgbaAt(c.get(), 0, 0), (std::array<int, 4>{n, n, n, 255})) << n;
        }
    }
}

TEST(CGContextFillRect, PremultipliesCompositesAndClips) {
    CFHolder<CGColorSpace> rgb = deviceRGB();
    auto c = context(2, 2, 0x4002);
    fill(c.get(), rgb.get(), {1, 0, 0, 0.5}, CGRectMake(0, 0, 1, 1));
    // Red is 1 × 0.5 × 255 = 127.5, rounded up to 128, and the alpha is rounded the same way.
    EXPECT_EQ(rgbaAt(c.get(), 0, 0), (std::array<int, 4>{128, 0, 0, 128}));
    // Opaque blue under half-transparent red: red 127.5 + 0, blue 0 + 255 × 0.5.
    fill(c.get(), rgb.get(), {0, 0, 1, 1}, CGRectMake(1, 0, 1, 1));
    fill(c.get(), rgb.get(), {1, 0, 0, 0.5}, CGRectMake(1, 0, 1, 1));
    EXPECT_EQ(rgbaAt(c.get(), 1, 0), (std::array<int, 4>{128, 0, 128, 255}));
    // Out-of-range components are clamped; a rectangle off the bitmap touches nothing.
    fill(c.get(), rgb.get(), {1.5, -1, 0.5, 2}, CGRectMake(0, 1, 1, 1));
    // Alpha 2 must be clamped to 1 before it multiplies the colour: 0.5 then gives 127.5, stored
    // as 128, where an unclamped alpha would have given 255.
    EXPECT_EQ(rgbaAt(c.get(), 0, 1), (std::array<int, 4>{255, 0, 128, 255}));
    fill(c.get(), rgb.get(), {1, 1, 1, 1}, CGRectMake(5, 5, 3, 3));
    // Nothing has painted this pixel, so it also shows that a new context starts out fully
    // transparent.
    EXPECT_EQ(rgbaAt(c.get(), 1, 1), (std::array<int, 4>{0, 0, 0, 0}));
    // Half a pixel covered takes half the colour.
    auto d = context(1, 1, 0x2002);
    // The rectangle runs from 0.5 to 1.5 and covers half of the only pixel, so opaque white
    // becomes 255 × 0.5 = 127.5, stored as 128 in all four channels.
    fill(d.get(), rgb.get(), {1, 1, 1, 1}, CGRectMake(0.5, 0, 1, 1));
    EXPECT_EQ(rgbaAt(d.get(), 0, 0), (std::array<int, 4>{128, 128, 128, 128}));
}

TEST(CGContextDrawImage, OwnSizeIsAnExactCopyInBothFormats) {
    std::mt19937 random(7);
    // The sides are unequal, so swapped coordinates or a wrong row length would show up as
    // misplaced pixels.
    const size_t w = 13, h = 9;
    Bytes pixels(w * h * 4);
    for (size_t i = 0; i < w * h; ++i) {
        const auto a = static_cast<uint8_t>(random() % 256);
        // Each colour is drawn from 0 to a, which keeps the pixel validly premultiplied; with
        // alpha 0 all three colours are 0.
        for (size_t k = 0; k < 3; ++k)
            pixels[i * 4 + k] = static_cast<uint8_t>(random() % (a + 1u));
        pixels[i * 4 + 3] = a;
    }
    // The image and the context take their sRGB spaces from separate calls, so the exact copy must
    // not depend on the caller passing one reference for both.
    CFHolder<CGColorSpace> srgbA(ZVColorSpaceCreateSRGB());
    CFHolder<CGColorSpace> srgbB(ZVColorSpaceCreateSRGB());
    // Null stands for device RGB on both sides. The cast is needed because all elements of a
    // braced list in a range-for must have the same type.
    for (CGColorSpaceRef imageSpace : {static_cast<CGColorSpaceRef>(nullptr), srgbA.get()}) {
        auto image = rgbaImage(w, h, pixels, imageSpace);
        for (CGBitmapInfo info : {0x2002u, 0x4002u}) {
            auto c = context(w, h, info, imageSpace ? srgbB.get() : nullptr);
            CGContextDrawImage(c.get(), CGRectMake(0, 0, double(w), double(h)), image.get());
            for (size_t y = 0; y < h; ++y)
                for (size_t x = 0; x < w; ++x) {
                    const uint8_t* p = &pixels[(y * w + x) * 4];
                    ASSERT_EQ(rgbaAt(c.get(), x, y), (std::array<int, 4>{p[0], p[1], p[2], p[3]}))
                        << x << "," << y;
                }
            // And back out: the context's image holds the same pixels.
            CFHolder<CGImage> back(CGBitmapContextCreateImage(c.get()));
            ASSERT_TRUE(back);
            // The result is in RGBA order for both context layouts, so it can be compared directly
            // with the source bytes.
            EXPECT_EQ(zvtest::storedPixels(back.get()), pixels);
        }
    }
}

TEST(CGContextDrawImage, ShrinkAveragesAreas) {
    // 4 × 2 of 2 × 2 blocks: red, then a block of black and white columns.
    const Bytes pixels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255,
                          255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255};
    auto image = rgbaImage(4, 2, pixels);
    auto c = context(2, 1, 0x2002);
    CGContextDrawImage(c.get(), CGRectMake(0, 0, 2, 1), image.get());
    // Both source columns under this pixel are red, so any other value would mean that the
    // neighbouring block had leaked in.
    EXPECT_EQ(rgbaAt(c.get(), 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(c.get(), 1, 0), (std::array<int, 4>{128, 128, 128, 255})); // 127.5 rounded
    // A third of the way: pixel 0 of 3 columns into 1 takes one third of each.
    auto thirds = rgbaImage(3, 1, {30, 0, 0, 255, 60, 0, 0, 255, 90, 0, 0, 255});
    auto d = context(1, 1, 0x4002);
    CGContextDrawImage(d.get(), CGRectMake(0, 0, 1, 1), thirds.get());
    // (30 + 60 + 90) / 3 = 60; taking the nearest column would give 60 as well, but the black and
    // white block above rules that out.
    EXPECT_EQ(rgbaAt(d.get(), 0, 0), (std::array<int, 4>{60, 0, 0, 255}));
}

TEST(CGContextDrawImage, EnlargeInterpolatesSmoothlyAndStretches) {
    auto image = rgbaImage(2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
    auto c = context(4, 2, 0x4002);
    CGContextDrawImage(c.get(), CGRectMake(0, 0, 4, 2), image.get());
    // Output centre x maps to (x + 0.5) × 2 / 4 - 0.5 in the source: -0.25, 0.25, 0.75 and 1.25.
    // Between 0 and 255 that gives 0, 63.75, 191.25 and 255, with the ends held to the edge
    // pixels.
    const int expected[4] = {0, 64, 191, 255}; // bilinear at the pixel centres, edges repeated
    for (size_t y = 0; y < 2; ++y)
        for (size_t x = 0; x < 4; ++x)
            EXPECT_EQ(rgbaAt(c.get(), x, y)[0], expected[x]) << x << "," << y;
    // One pixel fills any rectangle.
    auto one = rgbaImage(1, 1, {10, 20, 30, 255});
    auto d = context(22, 22, 0x2002);
    CGContextDrawImage(d.get(), CGRectMake(0, 0, 22, 22), one.get());
    for (size_t y = 0; y < 22; ++y)
        for (size_t x = 0; x < 22; ++x)
            ASSERT_EQ(rgbaAt(d.get(), x, y), (std::array<int, 4>{10, 20, 30, 255}));
}

TEST(CGContextDrawImage, ComposesSourceOverInPremultipliedAlpha) {
    CFHolder<CGColorSpace> rgb = deviceRGB();
    auto c = context(2, 1, 0x2002);
    fill(c.get(), rgb.get(), {0, 0, 1, 1}, CGRectMake(0, 0, 2, 1));
    // Half-transparent red (premultiplied 128, alpha 128), then a fully transparent pixel.
    auto image = rgbaImage(2, 1, {128, 0, 0, 128, 0, 0, 0, 0});
    CGContextDrawImage(c.get(), CGRectMake(0, 0, 2, 1), image.get());
    // The image's alpha is the stored 128, not exactly one half, so blue keeps 255 × (1 - 128 /
    // 255) = 127. A fill with alpha 0.5 leaves 128 in the same place.
    EXPECT_EQ(rgbaAt(c.get(), 0, 0), (std::array<int, 4>{128, 0, 127, 255}));
    EXPECT_EQ(rgbaAt(c.get(), 1, 0), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(CGContextDrawImage, MatchesColoursIntoTheContextSpace) {
    CFHolder<CGColorSpace> linear(testprofiles::createSpace(testprofiles::linearRGB()));
    CFHolder<CGColorSpace> gray(CGColorSpaceCreateDeviceGray());
    // sRGB 128 is linear 0.2158: 55 of 255. Transparent pixels stay transparent, white stays white.
    auto image = rgbaImage(3, 1, {128, 128, 128, 255, 0, 0, 0, 0, 255, 255, 255, 255});
    auto c = context(3, 1, 0x4002, linear.get());
    CGContextDrawImage(c.get(), CGRectMake(0, 0, 3, 1), image.get());
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(rgbaAt(c.get(), 0, 0)[k], 55, 1);
    // A pixel with alpha 0 has no straight colour to convert, so it must come out as all zeros in
    // the new space too.
    EXPECT_EQ(rgbaAt(c.get(), 1, 0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(rgbaAt(c.get(), 2, 0), (std::array<int, 4>{255, 255, 255, 255}));
    // A grey image (grey, alpha) into RGB: the level in all three channels.
    CFHolder<CGImage> grayImage(ZVImageCreate(1, 1, gray.get(), {100, 255}, true));
    auto d = context(1, 1, 0x2002);
    CGContextDrawImage(d.get(), CGRectMake(0, 0, 1, 1), grayImage.get());
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(rgbaAt(d.get(), 0, 0)[k], 100, 1);
}

TEST(CGContextDrawImage, TransformsAreSharedSafelyAcrossThreads) {
    CFHolder<CGColorSpace> linear(testprofiles::createSpace(testprofiles::linearRGB()));
    Bytes pixels(64 * 64 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 4 == 3) ? 255 : uint8_t(i * 7);
    auto image = rgbaImage(64, 64, pixels);
    // Drawn before any thread starts, this bitmap is what every concurrent draw must reproduce
    // byte for byte.
    auto reference = context(22, 22, 0x2002, linear.get());
    CGContextDrawImage(reference.get(), CGRectMake(0, 0, 22, 22), image.get());
    const auto* expected = static_cast<const uint8_t*>(CGBitmapContextGetData(reference.get()));
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread can add to its own element
    // without a lock.
    std::vector<int> same(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                auto c = context(22, 22, 0x2002, linear.get());
                CGContextDrawImage(c.get(), CGRectMake(0, 0, 22, 22), image.get());
                const auto* got = static_cast<const uint8_t*>(CGBitmapContextGetData(c.get()));
                // The bitmap is 22 rows of 22 × 4 = 88 bytes. Each exact match adds one, so a
                // thread without a mismatch ends at 20.
                same[size_t(t)] += std::equal(got, got + 22 * 88, expected);
            }
        });
    // Joining first makes the counts complete and visible to this thread before they are read.
    for (auto& thread : threads)
        thread.join();
    for (int n : same)
        EXPECT_EQ(n, 20);
}

TEST(CGImage, RetagKeepsPixelsAndRefusesAnotherModel) {
    auto image = rgbaImage(2, 1, {1, 2, 3, 255, 4, 5, 6, 255});
    CFHolder<CGColorSpace> srgb(ZVColorSpaceCreateSRGB());
    CFHolder<CGColorSpace> gray(CGColorSpaceCreateDeviceGray());
    CFHolder<CGImage> copy(CGImageCreateCopyWithColorSpace(image.get(), srgb.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(CGImageGetColorSpace(copy.get()), srgb.get());
    EXPECT_EQ(ZVImageGetPixels(copy.get()), ZVImageGetPixels(image.get()));
    EXPECT_EQ(CGImageGetWidth(copy.get()), 2u);
    // Retagging only changes how the stored numbers are interpreted, so a space with a different
    // number of channels cannot fit the pixels and the result is null.
    EXPECT_EQ(CGImageCreateCopyWithColorSpace(image.get(), gray.get()), nullptr);
    EXPECT_EQ(CGImageCreateCopyWithColorSpace(image.get(), nullptr), nullptr);
    EXPECT_EQ(CGImageCreateCopyWithColorSpace(nullptr, srgb.get()), nullptr);
}

TEST(CGImage, CropTakesWholePixelsInsideTheImage) {
    Bytes pixels(3 * 2 * 4);
    // With only 24 bytes the index never wraps, so each colour byte is unique and identifies where
    // it came from.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 4 == 3) ? 255 : uint8_t(i);
    auto image = rgbaImage(3, 2, pixels);
    struct Case {
        CGRect rect;
        size_t x, y, w, h; // expected, w 0 for null
    };
    // Fractional edges grow outwards: 0.5 to 1.5 becomes 0 to 2. The result is then clipped to the
    // image: x from -1 to 1 and y from 1 to 6 leave one pixel at (0, 1). A negative size extends
    // back from the origin, so (2, 1, -1, -1) is the pixel at (1, 0). Rectangles that are empty or
    // only touch an edge give null.
    const Case cases[] = {
        {CGRectMake(2, 0, 1, 1), 2, 0, 1, 1},     {CGRectMake(0, 0, 3, 2), 0, 0, 3, 2},
        {CGRectMake(0.5, 0.5, 1, 1), 0, 0, 2, 2}, {CGRectMake(-1, 1, 2, 5), 0, 1, 1, 1},
        {CGRectMake(3, 0, 1, 1), 0, 0, 0, 0},     {CGRectMake(0, -1, 1, 1), 0, 0, 0, 0},
        {CGRectMake(2, 1, -1, -1), 1, 0, 1, 1},   {CGRectMake(0, 0, 0, 0), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CFHolder<CGImage> crop(CGImageCreateWithImageInRect(image.get(), c.rect));
        if (c.w == 0) {
            EXPECT_FALSE(crop) << c.rect.origin.x << "," << c.rect.origin.y;
            continue;
        }
        ASSERT_TRUE(crop);
        ASSERT_EQ(CGImageGetWidth(crop.get()), c.w);
        ASSERT_EQ(CGImageGetHeight(crop.get()), c.h);
        // Rows of the crop are c.w pixels long while those of the source are 3, so the two sides
        // use different strides.
        for (size_t y = 0; y < c.h; ++y)
            for (size_t x = 0; x < c.w * 4; ++x)
                EXPECT_EQ(ZVImageGetPixels(crop.get())[y * c.w * 4 + x],
                          pixels[((c.y + y) * 3 + c.x) * 4 + x]);
    }
    EXPECT_EQ(CGImageCreateWithImageInRect(nullptr, CGRectMake(0, 0, 1, 1)), nullptr);
}

TEST(CGImage, CreateFromBuffersPremultipliesStraightAlpha) {
    CFHolder<CGColorSpace> rgb = deviceRGB();
    const uint8_t argbStraight[4] = {128, 255, 100, 0}; // alpha first, straight, big-endian
    CFHolder<CGImage> image(
        CGImageCreate(1, 1, 8, 32, 4, rgb.get(), kCGImageAlphaFirst | 0x4000, argbStraight));
    ASSERT_TRUE(image);
    // Alpha moves to the end and scales the colours: 255 becomes 128, 100 × 128 / 255 = 50.2
    // becomes 50, and 0 stays 0.
    EXPECT_EQ(zvtest::storedPixels(image.get()), (Bytes{128, 50, 0, 128}));
    // The image reports the layout it stores, premultiplied with alpha last, and not the one it
    // was created from.
    EXPECT_EQ(CGImageGetAlphaInfo(image.get()), kCGImageAlphaPremultipliedLast);
    // The call describes 8 bytes while the array holds 4, so the unsupported depth has to be
    // refused before any pixel is read.
    EXPECT_EQ(CGImageCreate(1, 1, 16, 64, 8, rgb.get(), 0x4002, argbStraight), nullptr);
}

TEST(CGImage, StoredOrderBuffersEqualThePerPixelConversion) {
    // Buffers in the images' own order are copied by rows; the same pixels in alpha-first
    // little-endian order go through the per-pixel conversion. Both give the same image.
    CFHolder<CGColorSpace> rgb = deviceRGB();
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        const bool skipped = random() % 2 == 0;
        // Padding is 0, 4 or 8 bytes a row. It is filled with random values as well, so padding
        // read as pixels would show up in the comparison.
        const size_t w = 1 + random() % 7, h = 1 + random() % 5, padding = random() % 3 * 4;
        const size_t bytesPerRow = w * 4 + padding;
        Bytes stored(h * bytesPerRow), swapped(h * bytesPerRow);
        // Forcing at least a third of the bytes to 255 makes fully opaque images come up among the
        // small sizes, so both values of the opaque flag occur.
        for (size_t i = 0; i < stored.size(); ++i)
            stored[i] = static_cast<uint8_t>(random() % 3 == 0 ? 255 : random() % 256);
        // Turns RGBA into BGRA: bytes 0 and 2 change places while green and alpha stay. Rows are
        // whole multiples of 4 bytes, so one pass can run straight through the padding.
        for (size_t i = 0; i + 3 < stored.size(); i += 4)
            for (size_t c = 0; c < 4; ++c)
                swapped[i + (c == 3 ? 3 : 2 - c)] = stored[i + c];
        // In the skipped formats the fourth byte is not alpha, so its random values must not
        // affect the result.
        const CGBitmapInfo storedInfo =
            (skipped ? kCGImageAlphaNoneSkipLast : kCGImageAlphaPremultipliedLast) |
            kCGBitmapByteOrder32Big;
        const CGBitmapInfo swappedInfo =
            (skipped ? kCGImageAlphaNoneSkipFirst : kCGImageAlphaPremultipliedFirst) |
            kCGBitmapByteOrder32Little;
        CFHolder<CGImage> fast(
            CGImageCreate(w, h, 8, 32, bytesPerRow, rgb.get(), storedInfo, stored.data()));
        CFHolder<CGImage> general(
            CGImageCreate(w, h, 8, 32, bytesPerRow, rgb.get(), swappedInfo, swapped.data()));
        ASSERT_TRUE(fast && general);
        ASSERT_EQ(zvtest::storedPixels(fast.get()), zvtest::storedPixels(general.get()))
            << "round " << round;
        // Checked apart from the pixels because the flag is separate information that one of the
        // two paths could get wrong while the bytes agree.
        ASSERT_EQ(zvtest::isOpaque(fast.get()), zvtest::isOpaque(general.get()))
            << "round " << round;
    }
}

TEST(CGImage, UprightAppliesEachOrientation) {
    // 2 × 1: pixel values 1 and 2 in the red channel.
    auto image = rgbaImage(2, 1, {1, 0, 0, 255, 2, 0, 0, 255});
    struct Case {
        int orientation;
        size_t w, h;
        std::vector<uint8_t> reds;
    };
    // Orientations 5 to 8 swap the sides, so the row becomes a column listed from the top. For
    // example, 6 turns the image clockwise and the left pixel lands on top, giving 1, 2; 8 turns
    // it the other way and gives 2, 1.
    const Case cases[] = {{1, 2, 1, {1, 2}}, {2, 2, 1, {2, 1}}, {3, 2, 1, {2, 1}},
                          {4, 2, 1, {1, 2}}, {5, 1, 2, {1, 2}}, {6, 1, 2, {1, 2}},
                          {7, 1, 2, {2, 1}}, {8, 1, 2, {2, 1}}};
    for (const Case& c : cases) {
        CFHolder<CGImage> up(ZVImageCreateUpright(image.get(), c.orientation));
        ASSERT_EQ(CGImageGetWidth(up.get()), c.w) << c.orientation;
        ASSERT_EQ(CGImageGetHeight(up.get()), c.h);
        EXPECT_EQ(ZVImageGetPixels(up.get())[0], c.reds[0]) << c.orientation;
        // Byte 4 is the red of the second pixel in both shapes, to the right in 2 × 1 and below in
        // 1 × 2, because rows are stored without padding.
        EXPECT_EQ(ZVImageGetPixels(up.get())[4], c.reds[1]) << c.orientation;
    }
}

} // namespace
