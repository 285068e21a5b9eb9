/*
 * Tests the image helpers: squareness, the square version that centres an image on a colour probed
 * from its top row, the pixel probe itself, and the colour record cached on an image. Test images
 * come from per-pixel functions, so results can be compared exactly. zv_computeSquareImage
 * attaches nothing, while zv_squareImage and zv_analyzeColors store their results on the image
 * under two keys; attached() reads those keys without starting a computation. The final tests call
 * zv_analyzeColors from several threads, on one image and on many.
 */
#include <ZVUIUtil/Image/UIImageAdditions.h>

#include <ZVUIUtil/Platform/ZVRuntimeUtil.h>

#include "support/Attachments.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

using namespace ZVUIAdditions;

namespace {

using zvtest::makeImage;
using zvtest::Pixel;

// Reads stored pixels, ignoring scale and orientation. Rows are taken as tightly packed, four
// bytes a pixel: in an image 100 wide, (3, 2) starts at byte (2 * 100 + 3) * 4 = 812. Neither
// coordinate is checked against the size.
Pixel pixelAt(const std::shared_ptr<UIImage>& image, size_t x, size_t y) {
    const CGImageRef cg = image->CGImage();
    const uint8_t* p = ZVImageGetPixels(cg) + (y * CGImageGetWidth(cg) + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A distinct opaque colour for every pixel of a source image.
Pixel pattern(size_t x, size_t y) {
    return {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 3), 200, 255};
}

// Its blue of 30 cannot come from pattern(), whose blue is 200, so a pixel of this colour is the
// probed corner or the fill.
const Pixel kCorner{10, 220, 30, 255};

std::shared_ptr<NSObject> attached(const std::shared_ptr<UIImage>& image, std::string_view key) {
    return ZVRuntimeUtil::associatedValueForKey(key, image.get());
}

// All four values must match. A failed analysis is stored on the image like any other, so it is
// recognised by its content.
bool isFallback(const ZVUIAnalyzedImageColors& record) {
    return record.backgroundColor()->isEqual(*UIColor::whiteColor()) &&
           record.textPrimaryColor()->isEqual(*UIColor::blackColor()) &&
           record.textSecondaryColor()->isEqual(*UIColor::darkGrayColor()) &&
           record.isBackgroundLight();
}

} // namespace

TEST(UIImageAdditions, KeysAndAttributedString) {
    EXPECT_EQ(kZVImageSquareVersion, "kZVImageSquareVersion");
    EXPECT_EQ(kZVImageAnalyzedImageColors, "kZVImageAnalyzedImageColors");

    const auto image = makeImage(2, 1, pattern);
    const auto text = zv_attributedString(image);
    ASSERT_EQ(text->length(), 1u);
    zvtest::expectImageAttachment(*text, 0, image);
    EXPECT_EQ(zv_attributedString(std::shared_ptr<UIImage>()), nullptr);
}

TEST(UIImageAdditions, SquarenessIsOfThePointSize) {
    EXPECT_TRUE(zv_isSquare(makeImage(3, 3, pattern)));
    EXPECT_FALSE(zv_isSquare(makeImage(3, 2, pattern)));
    EXPECT_FALSE(zv_isSquare(makeImage(4, 2, pattern, {.scale = 2})));
    EXPECT_FALSE(zv_isSquare(makeImage(4, 2, pattern, {.orientation = UIImageOrientationLeft})));
    EXPECT_TRUE(zv_isSquare(UIImage::make())); // 0 × 0
    // Null is not square, although an image without pixels is, its width and height both being 0.
    EXPECT_FALSE(zv_isSquare(nullptr));

    // A square image is its own square version, and nothing is attached.
    const auto square = makeImage(3, 3, pattern);
    EXPECT_EQ(zv_squareImage(square), square);
    EXPECT_EQ(zv_computeSquareImage(square), square);
    EXPECT_EQ(attached(square, kZVImageSquareVersion), nullptr);
}

TEST(UIImageAdditions, SquareVersionsCentreTheImageOnItsCornerColour) {
    struct Case {
        size_t width, height; // pixels
        CGFloat scale;
        UIImageOrientation orientation;
        // The probe takes point (width - 1, 0), drops the fraction, then multiplies by the scale.
        // 200 pixels at scale 2 are 100 points, so point 99 gives pixel 198, not the last pixel
        // 199. For 3 pixels at scale 2, 0.5 becomes 0 first; scaling first would give pixel 1.
        size_t cornerX;   // stored pixel probed for the fill
        size_t side;      // pixels of the square
        // Half the difference between the sides: a 100 × 50 image in a square of 100 has (100 -
        // 50) / 2 = 25 rows of fill above it.
        size_t left, top; // pixel offset of the image in the square
    };
    const Case cases[] = {
        {100, 50, 1, UIImageOrientationUp, 99, 100, 0, 25},
        {50, 100, 1, UIImageOrientationUp, 49, 100, 25, 0},
        {200, 100, 2, UIImageOrientationUp, 198, 200, 0, 50},
        {3, 1, 2, UIImageOrientationUp, 0, 3, 0, 1}, // 1.5 × 0.5 points: probes x 0.5 → 0
        {6, 2, 1, UIImageOrientationUp, 5, 6, 0, 2},
        {9, 3, 3, UIImageOrientationUp, 6, 9, 0, 3}, // 3 × 1 points: point 2 is pixel 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "@" << c.scale);
        const auto image = makeImage(
            c.width, c.height,
            [&](size_t x, size_t y) { return x == c.cornerX && y == 0 ? kCorner : pattern(x, y); },
            {.scale = c.scale, .orientation = c.orientation});
        const auto square = zv_computeSquareImage(image);
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(square->scale(), c.scale);
        EXPECT_EQ(square->size().width, static_cast<double>(c.side) / c.scale);
        EXPECT_EQ(square->size(), CGSizeMake(square->size().width, square->size().width));
        ASSERT_EQ(CGImageGetWidth(square->CGImage()), c.side);
        ASSERT_EQ(CGImageGetHeight(square->CGImage()), c.side);
        EXPECT_EQ(CGImageGetAlphaInfo(square->CGImage()), kCGImageAlphaNoneSkipLast);
        for (size_t y = 0; y < c.side; ++y)
            for (size_t x = 0; x < c.side; ++x) {
                const bool inside =
                    x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
                // The offsets in these cases are whole pixels, so the source must come through
                // without any blending at its edges.
                const Pixel want = inside ? pixelAt(image, x - c.left, y - c.top) : kCorner;
                ASSERT_EQ(pixelAt(square, x, y), want) << x << "," << y;
            }
        EXPECT_EQ(attached(image, kZVImageSquareVersion), nullptr); // computing attaches nothing
    }
}

TEST(UIImageAdditions, SquareVersionOfTinyAndTurnedImages) {
    // 0.5 × 2 points (1 × 4 pixels at scale 2): w - 1 is negative, so pixel (0, 0) is probed; the
    // canvas is 2 × 2 points and the image lands half a pixel off the grid.
    const auto tiny = makeImage(1, 4,
                                [](size_t, size_t y) {
                                    return y == 0 ? kCorner : Pixel{0, 0, 0, 255};
                                },
                                {.scale = 2});
    const auto square = zv_computeSquareImage(tiny);
    EXPECT_EQ(square->size(), CGSizeMake(2, 2));
    EXPECT_EQ(CGImageGetWidth(square->CGImage()), 4u);
    // The image is one pixel wide on a canvas of four, so it starts at column 1.5 and touches
    // columns 1 and 2. Only columns 0 and 3 are pure fill, so only they are checked.
    for (size_t y = 0; y < 4; ++y) {
        EXPECT_EQ(pixelAt(square, 0, y), kCorner);
        EXPECT_EQ(pixelAt(square, 3, y), kCorner);
    }

    // Transparent parts show the fill.
    const auto holed = makeImage(4, 2, [](size_t x, size_t y) -> Pixel {
        if (x == 3 && y == 0) return kCorner;
        return y == 1 ? Pixel{0, 0, 0, 0} : Pixel{50, 60, 70, 255};
    });
    const auto filled = zv_computeSquareImage(holed);
    EXPECT_EQ(pixelAt(filled, 0, 2), kCorner); // image row 1
    EXPECT_EQ(pixelAt(filled, 0, 1), (Pixel{50, 60, 70, 255}));

    // Stored 2 × 4, shown 4 × 2 turned a quarter clockwise. The draw turns it upright, while the
    // probe reads the stored bitmap: point (3, 0) lies outside it, so the bands are opaque white.
    const auto turned = makeImage(2, 4,
                                  [](size_t x, size_t y) {
                                      return x == 1 && y == 0 ? kCorner : Pixel{255, 255, 255, 255};
                                  },
                                  {.orientation = UIImageOrientationRight});
    const auto upright = zv_computeSquareImage(turned);
    ASSERT_EQ(CGImageGetWidth(upright->CGImage()), 4u);
    // The quarter turn takes stored (x, y) to (3 - y, x), and the upright 4 × 2 image starts at
    // row 1 of the square.
    for (size_t y = 0; y < 4; ++y)
        for (size_t x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(upright, x, y),
                      x == 3 && y == 2 ? kCorner : (Pixel{255, 255, 255, 255}))
                << x << "," << y; // stored (1, 0) shows at upright (3, 1), one band row down
}

TEST(UIImageAdditions, ProbeReadsPremultipliedPixelsOrAllOnes) {
    const auto image = makeImage(3, 2, [](size_t x, size_t y) -> Pixel {
        if (y == 1) return {0, 0, 0, 0};
        return x == 0 ? Pixel{255, 0, 0, 255} : Pixel{64, 32, 0, 128};
    });
    EXPECT_EQ(zv_colorAtPixelX(image, 0, 0), 0xFFFF0000u);
    // The result is packed as alpha, red, green, blue from the top byte down. The stored 64, 32, 0
    // at alpha 128 come back as 0x40, 0x20, 0x00 under 0x80, not divided by alpha.
    EXPECT_EQ(zv_colorAtPixelX(image, 1, 0), 0x80402000u);
    EXPECT_EQ(zv_colorAtPixelX(image, 0, 1), 0u);
    // Distinct from any pixel, as a packed pixel fills only the low 32 bits: opaque white would be
    // 0xFFFFFFFF. A null image gives 0 instead, the same as a clear pixel.
    constexpr uint64_t kAllOnes = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(zv_colorAtPixelX(image, 3, 0), kAllOnes);
    EXPECT_EQ(zv_colorAtPixelX(image, 0, 2), kAllOnes);
    EXPECT_EQ(zv_colorAtPixelX(image, kAllOnes, 0), kAllOnes);
    EXPECT_EQ(zv_colorAtPixelX(UIImage::make(), 0, 0), kAllOnes);
    EXPECT_EQ(zv_colorAtPixelX(nullptr, 0, 0), 0u);

    // Points are scaled to pixels.
    const auto scaled = makeImage(4, 2,
                                  [](size_t x, size_t) -> Pixel {
                                      return {static_cast<uint8_t>(x * 10), 0, 0, 255};
                                  },
                                  {.scale = 2});
    // Point 1 is pixel 2 at scale 2, whose red is 2 * 10 = 20 = 0x14. Point 2 would be pixel 4,
    // just past the width.
    EXPECT_EQ(zv_colorAtPixelX(scaled, 1, 0), 0xFF140000u);
    EXPECT_EQ(zv_colorAtPixelX(scaled, 2, 0), kAllOnes);
}

TEST(UIImageAdditions, AnalysisIsCachedOnTheImageAndItsSquareVersion) {
    const auto image = makeImage(30, 20, [](size_t x, size_t) -> Pixel {
        return x < 15 ? Pixel{20, 30, 110, 255} : Pixel{240, 230, 200, 255};
    });
    const auto colors = zv_analyzeColors(image);
    ASSERT_NE(colors, nullptr);
    // Pointer equality: the second call returns the stored record, not an equal new one.
    EXPECT_EQ(zv_analyzeColors(image), colors);
    const auto square = zv_squareImage(image);
    EXPECT_EQ(attached(image, kZVImageSquareVersion), square);
    EXPECT_EQ(zv_squareImage(image), square);
    EXPECT_EQ(zv_analyzeColors(square), colors);
    EXPECT_EQ(attached(image, kZVImageAnalyzedImageColors), colors);
    EXPECT_EQ(attached(square, kZVImageAnalyzedImageColors), colors);
    EXPECT_EQ(zv_isDark(image), !colors->isBackgroundLight());
    // The record is the facade's analysis of the square version.
    const auto fresh = ZVUIImageColorAnalyzer::analyzeImage(square);
    EXPECT_TRUE(colors->backgroundColor()->isEqual(*fresh->backgroundColor()));
    EXPECT_FALSE(isFallback(*colors));

    // A square image gets the record alone.
    const auto dark = makeImage(8, 8, [](size_t, size_t) { return Pixel{10, 10, 40, 255}; });
    EXPECT_TRUE(zv_isDark(dark));
    EXPECT_EQ(attached(dark, kZVImageSquareVersion), nullptr);
    // zv_isDark above has already stored the record. Without that, the result would depend on
    // which argument is evaluated first, an order C++ leaves open.
    EXPECT_EQ(attached(dark, kZVImageAnalyzedImageColors), zv_analyzeColors(dark));

    EXPECT_EQ(zv_analyzeColors(nullptr), nullptr);
    EXPECT_FALSE(zv_isDark(nullptr));
}

TEST(UIImageAdditions, FailedAnalysesKeepTheFallback) {
    // 0 × 0: square, no pixels.
    const auto empty = UIImage::make();
    EXPECT_FALSE(zv_isDark(empty));
    EXPECT_TRUE(isFallback(*zv_analyzeColors(empty)));
    EXPECT_EQ(attached(empty, kZVImageAnalyzedImageColors), zv_analyzeColors(empty));

    // A square canvas beyond the image context limit cannot be made: no square version is kept
    // (the next call tries again) and the fallback stays on the image.
    const auto wide = makeImage(20000, 1, [](size_t, size_t) { return Pixel{0, 0, 0, 255}; });
    // The source has only 20,000 pixels, but its square would need 20000 * 20000 = 400,000,000.
    EXPECT_EQ(zv_squareImage(wide), nullptr);
    EXPECT_EQ(attached(wide, kZVImageSquareVersion), nullptr);
    const auto colors = zv_analyzeColors(wide);
    EXPECT_TRUE(isFallback(*colors));
    EXPECT_FALSE(zv_isDark(wide));
    EXPECT_EQ(zv_analyzeColors(wide), colors);
}

TEST(UIImageAdditions, TwoThreadsAnalysingOneImageBothGetARecord) {
    const auto image = makeImage(40, 24, [](size_t x, size_t y) -> Pixel {
        return {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 10), 90, 255};
    });
    std::shared_ptr<ZVUIAnalyzedImageColors> results[2];
    std::thread first([&] { results[0] = zv_analyzeColors(image); });
    std::thread second([&] { results[1] = zv_analyzeColors(image); });
    first.join();
    second.join();
    // Both threads may find nothing stored and each compute a record, so the two are compared by
    // value; afterwards the image holds one of them.
    for (const auto& r : results) {
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->backgroundColor(), nullptr);
        ASSERT_NE(r->textPrimaryColor(), nullptr);
        ASSERT_NE(r->textSecondaryColor(), nullptr);
        EXPECT_TRUE(r->backgroundColor()->isEqual(*results[0]->backgroundColor()));
    }
    const auto kept = zv_analyzeColors(image);
    EXPECT_TRUE(kept == results[0] || kept == results[1]);
    EXPECT_EQ(attached(image, kZVImageAnalyzedImageColors), kept);
}

TEST(UIImageAdditions, ManyThreadsAnalysingDifferentImagesGetTheSerialRecords) {
    constexpr size_t kImages = 24;
    const auto make = [](size_t n) {
        // Sizes differ from image to image, and n = 10 gives 40 × 40, so one of them is already
        // square.
        return makeImage(30 + n, 20 + 2 * n, [n](size_t x, size_t y) -> Pixel {
            return {static_cast<uint8_t>(x * 5 + n * 9), static_cast<uint8_t>(y * 7),
                    static_cast<uint8_t>(n * 10), 255};
        });
    };
    std::vector<std::shared_ptr<ZVUIAnalyzedImageColors>> serial, parallel(kImages);
    std::vector<std::shared_ptr<UIImage>> images;
    // Each image is made twice. Sharing one object would let the parallel call return the record
    // the serial call had stored.
    for (size_t n = 0; n < kImages; ++n) {
        serial.push_back(zv_analyzeColors(make(n)));
        images.push_back(make(n));
    }
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes images t, t + 6, t + 12 and t + 18, so no two threads touch the same
            // image or element, and parallel is sized beforehand, so its elements do not move.
            for (size_t n = t; n < kImages; n += 6)
                parallel[n] = zv_analyzeColors(images[n]);
        });
    for (auto& thread : threads)
        thread.join();
    for (size_t n = 0; n < kImages; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(parallel[n], nullptr);
        EXPECT_TRUE(parallel[n]->backgroundColor()->isEqual(*serial[n]->backgroundColor()));
        EXPECT_TRUE(parallel[n]->textPrimaryColor()->isEqual(*serial[n]->textPrimaryColor()));
        EXPECT_TRUE(parallel[n]->textSecondaryColor()->isEqual(*serial[n]->textSecondaryColor()));
        EXPECT_EQ(parallel[n]->isBackgroundLight(), serial[n]->isBackgroundLight());
    }
}
