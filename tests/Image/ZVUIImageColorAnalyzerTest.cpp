/*
 * Tests the step from an image to its analysis bitmap, 22 by 22 pixels in sRGB, and from that
 * bitmap to a record of colours. Bitmaps are compared with pixels computed here, and the single
 * call for an image's square version is compared byte for byte with making the square image first,
 * over thousands of generated images. When no bitmap can be made, the analyzer still returns a
 * fallback record, and the bitmap functions name a reason. Failures are provoked by a profile
 * switch, set only in child processes, and by failing single memory allocations.
 */
#include <ZVUIUtil/Image/ZVUIImageColorAnalyzer.h>

#include <ZVUIUtil/Image/UIImageAdditions.h>
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/ZVRuntimeUtil.h>
#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include "support/AllocationFaults.h"
#include "support/AnalysisBitmap.h"
#include "support/TestImages.h"
#include "support/TestProfiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using zvtest::makeImage;
using zvtest::Pixel;

// The analysis bitmap's pixel (x, y) as red, green, blue, alpha.
Pixel at(CGContextRef context, size_t x, size_t y) {
    // A row is 22 * 4 = 88 bytes and a pixel is stored blue first, so red and blue are swapped
    // back to match Pixel. Position (1, 2) starts at byte 2 * 88 + 4 = 180.
    const auto* p = static_cast<const uint8_t*>(CGBitmapContextGetData(context)) + y * 88 + x * 4;
    return {p[2], p[1], p[0], p[3]};
}

// Expects the colours to be set: a record fresh from make() has null ones, which would be
// dereferenced here.
bool isFallback(const ZVUIAnalyzedImageColors& record) {
    return record.backgroundColor()->isEqual(*UIColor::colorWithWhite(1, 1)) &&
           record.textPrimaryColor()->isEqual(*UIColor::colorWithWhite(0, 1)) &&
           record.textSecondaryColor()->isEqual(*UIColor::colorWithWhite(1.0 / 3.0, 1)) &&
           record.isBackgroundLight();
}

std::shared_ptr<UIColor> rgb(const TRColor& c) {
    return UIColor::colorWithRed(c.red, c.green, c.blue, c.alpha);
}

// Artwork with several colour areas, so that background and text colours all differ.
Pixel poster(size_t x, size_t y) {
    // On 22 × 22 pixels the blue strip covers 12 * 22 = 264 of 484, and the three blocks beside it
    // 80, 70 and 70, so one colour dominates while three others remain.
    if (x < 12) return {20, 30, 110, 255};
    if (y < 8) return {250, 220, 40, 255};
    if (y < 15) return {240, 240, 235, 255};
    return {200, 40, 30, 255};
}

// The 22 x 22 bytes of an analysis bitmap; empty for none.
Bytes bitmapBytes(CGContextRef context) {
    if (!context) return {};
    const auto* p = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
    return Bytes(p, p + 22 * 88);
}

// An image for the square-version comparison: its pixels in the space's own form (colour
// components then alpha, premultiplied), of a kind that exercises one part of the drawing.
struct SquareCase {
    size_t width, height;
    int orientation; // UIImageOrientation
    double scale;
    int opacity; // 0 opaque, 1 translucent, 2 partly clear, 3 all clear
    int content; // 0 noise, 1 rows repeated in runs, 2 one colour
    // Not owned: the space has to outlive the case, so the test keeps its holders until the last
    // image is made.
    CGColorSpaceRef space;

    std::string describe() const {
        std::ostringstream out;
        out << width << " x " << height << ", orientation " << orientation << ", scale " << scale
            << ", opacity " << opacity << ", content " << content << ", "
            << CGColorSpaceGetNumberOfComponents(space) << " components";
        return out.str();
    }

    // Draws pixels from the shared generator, so an image depends on every draw made before it;
    // adding or removing a case changes the images after it.
    std::shared_ptr<UIImage> make(std::mt19937& random) const {
        const size_t channels = CGColorSpaceGetNumberOfComponents(space), size = channels + 1;
        Bytes pixels(width * height * size);
        std::vector<uint8_t> flat(size);
        const auto randomPixel = [&](uint8_t* p) {
            uint8_t a = 255;
            if (opacity == 1) a = static_cast<uint8_t>(random() % 256);
            // About one third clear, one third opaque, and the last third any alpha from 0 to 255.
            if (opacity == 2) a = random() % 3 == 0 ? 0 : random() % 2 == 0 ? 255 : random() % 256;
            if (opacity == 3) a = 0;
            // Premultiplied components may not exceed their alpha: with a = 128 the remainder lies
            // in 0 to 128, and with a = 0 it is 0. The sum is done in a wider type, so 255 gives a
            // divisor of 256, not 0.
            for (size_t c = 0; c < channels; ++c)
                p[c] = static_cast<uint8_t>(random() % (a + 1u));
            p[channels] = a;
        };
        randomPixel(flat.data());
        bool opaque = true;
        for (size_t y = 0; y < height; ++y) {
            uint8_t* row = &pixels[y * width * size];
            // The first row has none above to copy, so it is filled afresh. Later rows repeat the
            // one above about three times in four, which builds runs of equal rows.
            if (content == 1 && y > 0 && random() % 4 != 0) {
                std::copy(row - width * size, row, row);
            } else {
                for (size_t x = 0; x < width; ++x) {
                    if (content == 2)
                        std::copy(flat.begin(), flat.end(), row + x * size);
                    else
                        randomPixel(row + x * size);
                }
            }
            // Opacity is read from the finished pixels, not from the opacity field: a small
            // translucent image may happen to have alpha 255 throughout, and the flag passed to
            // ZVImageCreate then still matches the bytes.
            for (size_t x = 0; x < width; ++x)
                opaque = opaque && row[x * size + channels] == 255;
        }
        CFHolder<CGImage> image(ZVImageCreate(width, height, space, std::move(pixels), opaque));
        return UIImage::imageWithCGImage(image.get(), scale,
                                         static_cast<UIImageOrientation>(orientation));
    }
};

} // namespace

TEST(ZVUIAnalyzedImageColors, StartsEmptyAndTakesAnyValue) {
    const auto record = ZVUIAnalyzedImageColors::make();
    EXPECT_EQ(record->backgroundColor(), nullptr);
    EXPECT_EQ(record->textPrimaryColor(), nullptr);
    EXPECT_EQ(record->textSecondaryColor(), nullptr);
    EXPECT_FALSE(record->isBackgroundLight());
    const auto red = UIColor::colorWithRed(1, 0, 0, 1);
    record->setTextSecondaryColor(red);
    record->setIsBackgroundLight(true);
    EXPECT_EQ(record->textSecondaryColor(), red);
    EXPECT_TRUE(record->isBackgroundLight());
}

TEST(ZVUIImageColorAnalyzer, FallbackForImagesWithoutPixels) {
    for (const auto& image : {std::shared_ptr<UIImage>(), UIImage::make()}) {
        EXPECT_EQ(ZVUIImageColorAnalyzer::createContextForImage(image), nullptr);
        const auto record = ZVUIImageColorAnalyzer::analyzeImage(image);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(isFallback(*record));
    }
}

TEST(ZVUIImageColorAnalyzerDeathTest, FallbackWithoutSRGBSpace) {
    // A child of its own, so that the sRGB space has not been built yet when profiles fail.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the exit code leaves the child, so the three checks are joined: 0 means no context, no
    // sRGB space and a fallback record. The failure switch is set in the child and so does not
    // reach the other tests. std::_Exit ends it at once, without running static destructors.
    EXPECT_EXIT(
        {
            ZVGraphicsUtilitiesSetProfileCreationFailsForTesting(true);
            const auto image = makeImage(22, 22, poster);
            const bool refused = ZVUIImageColorAnalyzer::createContextForImage(image) == nullptr;
            const auto record = ZVUIImageColorAnalyzer::analyzeImage(image);
            std::_Exit(refused && CGColorSpaceGetSRGB() == nullptr && isFallback(*record) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ZVUIImageColorAnalyzer, RecordTakesTheEnginesColours) {
    const auto image = makeImage(22, 22, poster);
    CFHolder<CGContext> context(ZVUIImageColorAnalyzer::createContextForImage(image));
    AnalyzedImageColors engine;
    // Runs the engine by hand on the same bitmap, so the record is checked against its output and
    // not against fixed colours.
    ASSERT_TRUE(AnalyzeImagePlease(context.get(), engine));
    const auto record = ZVUIImageColorAnalyzer::analyzeImage(image);
    EXPECT_TRUE(record->backgroundColor()->isEqual(*rgb(engine.backgroundColor)));
    EXPECT_TRUE(record->textPrimaryColor()->isEqual(*rgb(engine.textPrimaryColor)));
    EXPECT_TRUE(record->textSecondaryColor()->isEqual(*rgb(engine.textSecondaryColor)));
    EXPECT_EQ(record->isBackgroundLight(), engine.isBackgroundLight);
    // If these two colours were equal, a record with the two fields swapped could pass the
    // comparisons above.
    EXPECT_FALSE(engine.backgroundColor == engine.textPrimaryColor);
    EXPECT_FALSE(isFallback(*record));
}

TEST(ZVUIImageColorAnalyzer, ColorFromTRColorKeepsComponents) {
    // 1.2 and -0.1 lie outside 0 to 1 and must come through unclamped.
    const auto color = ZVUIImageColorAnalyzer::colorFromTRColor(TRColor(1.2, -0.1, 0.3, 0.5));
    EXPECT_EQ(color->components(), (std::vector<double>{1.2, -0.1, 0.3, 0.5}));
    EXPECT_EQ(CGColorSpaceGetModel(color->colorSpace()), kCGColorSpaceModelRGB);
}

TEST(ZVUIImageColorAnalyzer, OpaqueAnalysisSizeImageArrivesByteForByte) {
    TestRandom random(7);
    std::vector<Pixel> pixels(22 * 22);
    for (Pixel& p : pixels)
        p = {random.byte(), random.byte(), random.byte(), 255};
    // At 22 × 22 no scaling is needed and at alpha 255 no blending, so every byte can be
    // predicted.
    const auto image = makeImage(22, 22, [&](size_t x, size_t y) { return pixels[y * 22 + x]; });
    CFHolder<CGContext> context(ZVUIImageColorAnalyzer::createContextForImage(image));
    ASSERT_TRUE(context);
    EXPECT_EQ(CGBitmapContextGetWidth(context.get()), 22u);
    EXPECT_EQ(CGBitmapContextGetHeight(context.get()), 22u);
    EXPECT_EQ(CGBitmapContextGetBitsPerComponent(context.get()), 8u);
    EXPECT_EQ(CGBitmapContextGetBytesPerRow(context.get()), 88u);
    EXPECT_EQ(CGBitmapContextGetBitmapInfo(context.get()), 0x2002u);
    EXPECT_EQ(CGBitmapContextGetColorSpace(context.get()), CGColorSpaceGetSRGB());
    for (size_t y = 0; y < 22; ++y)
        for (size_t x = 0; x < 22; ++x)
            ASSERT_EQ(at(context.get(), x, y), pixels[y * 22 + x]) << x << "," << y;
}

TEST(ZVUIImageColorAnalyzer, ScalesTheWholeImageToTheBitmap) {
    struct Case {
        size_t width, height;
    };
    for (const Case c : {Case{1, 1}, Case{100, 50}}) {
        SCOPED_TRACE(c.width);
        // Left half red, right half blue (a 1 × 1 image is red).
        const auto image = makeImage(c.width, c.height, [&](size_t x, size_t) -> Pixel {
            // In the wide image the edge lies at column 50 of 100, which scales to 50 * 22 / 100 =
            // 11, a whole column, so no bitmap pixel mixes red and blue.
            return x * 2 < c.width || c.width == 1 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255};
        });
        CFHolder<CGContext> context(ZVUIImageColorAnalyzer::createContextForImage(image));
        for (size_t y = 0; y < 22; ++y)
            for (size_t x = 0; x < 22; ++x)
                ASSERT_EQ(at(context.get(), x, y), x < 11 || c.width == 1 ? (Pixel{255, 0, 0, 255})
                                                                          : (Pixel{0, 0, 255, 255}))
                    << x << "," << y;
        EXPECT_FALSE(isFallback(*ZVUIImageColorAnalyzer::analyzeImage(image)));
    }
    const auto red = ZVUIImageColorAnalyzer::analyzeImage(makeImage(1, 1, [](size_t, size_t) {
        return Pixel{255, 0, 0, 255};
    }));
    EXPECT_TRUE(red->backgroundColor()->isEqual(*UIColor::colorWithRed(1, 0, 0, 1)));
}

TEST(ZVUIImageColorAnalyzer, RetagsRGBAndMatchesGrey) {
    // An RGB image in a linear space keeps its values: re-tagged, not matched.
    CFHolder<CGColorSpace> linearRGB(testprofiles::createSpace(testprofiles::linearRGB()));
    const auto rgbImage = makeImage(2, 2,
                                    [](size_t, size_t) {
                                        return Pixel{128, 64, 32, 255};
                                    },
                                    {.space = linearRGB.get()});
    CFHolder<CGContext> rgbContext(ZVUIImageColorAnalyzer::createContextForImage(rgbImage));
    EXPECT_EQ(at(rgbContext.get(), 5, 5), (Pixel{128, 64, 32, 255}));

    // A grey image cannot carry the sRGB space, so the draw matches linear 128 to sRGB 188.
    CFHolder<CGColorSpace> linearGray(testprofiles::createSpace(testprofiles::linearGray()));
    CFHolder<CGImage> grey(
        ZVImageCreate(2, 2, linearGray.get(), Bytes{128, 255, 128, 255, 128, 255, 128, 255}, true));
    // Checks the premise: a space of three components cannot be put on an image of one, so the
    // copy fails.
    ASSERT_EQ(
        CFHolder<CGImage>(CGImageCreateCopyWithColorSpace(grey.get(), CGColorSpaceGetSRGB())).get(),
        nullptr);
    CFHolder<CGContext> greyContext(
        ZVUIImageColorAnalyzer::createContextForImage(UIImage::imageWithCGImage(grey.get())));
    const Pixel matched = at(greyContext.get(), 5, 5);
    EXPECT_EQ(matched[0], matched[1]);
    EXPECT_EQ(matched[1], matched[2]);
    // Linear 128 / 255 = 0.502 encodes to 1.055 * 0.502^(1/2.4) - 0.055 = 0.737, times 255 about
    // 188. The margin of 1 allows for rounding.
    EXPECT_NEAR(matched[0], 188, 1);
    EXPECT_EQ(matched[3], 255);
}

TEST(ZVUIImageColorAnalyzer, TransparencyArrivesPremultipliedOverTransparentBlack) {
    // The second colour is premultiplied already, each component at most its alpha of 128. Drawn
    // onto clear black it must keep its values; a second multiplication would turn 100 into about
    // 50.
    const Pixel clear{0, 0, 0, 0}, half{100, 50, 0, 128};
    const auto image = makeImage(22, 22, [&](size_t x, size_t) { return x < 11 ? clear : half; });
    CFHolder<CGContext> context(ZVUIImageColorAnalyzer::createContextForImage(image));
    EXPECT_EQ(at(context.get(), 3, 4), clear);
    EXPECT_EQ(at(context.get(), 15, 4), half);
}

TEST(ZVUIImageColorAnalyzer, ToggleFlipsTheSwitch) {
    const bool before = GetToggleImageColorUtilitiesTempFileState();
    // The return value is not the new state: it is true in both directions. The second call puts
    // the switch back, since its state outlives the test.
    EXPECT_TRUE(ToggleImageColorUtilitiesTempFileCommand());
    EXPECT_EQ(GetToggleImageColorUtilitiesTempFileState(), !before);
    EXPECT_TRUE(ToggleImageColorUtilitiesTempFileCommand());
    EXPECT_EQ(GetToggleImageColorUtilitiesTempFileState(), before);
}

TEST(ZVUIImageColorAnalyzer, SquareVersionBitmapEqualsDrawingTheSquareImage) {
    CFHolder<CGColorSpace> device(CGColorSpaceCreateDeviceRGB());
    CFHolder<CGColorSpace> gray(CGColorSpaceCreateDeviceGray());
    CFHolder<CGColorSpace> linearRGB(testprofiles::createSpace(testprofiles::linearRGB()));
    CFHolder<CGColorSpace> linearGray(testprofiles::createSpace(testprofiles::linearGray()));
    // Repeated entries set the odds: the device space has three of the seven places, and scale 1
    // three of ten below.
    CGColorSpaceRef spaces[] = {device.get(), device.get(),    CGColorSpaceGetSRGB(),
                                gray.get(),   linearRGB.get(), linearGray.get(),
                                device.get()};
    constexpr double kScales[] = {1, 1, 1, 2, 3, 0.5, 1.5, 2.5, 0.75, 1.0 / 3.0};
    // The seed is fixed, so a failing case comes back on the next run.
    std::mt19937 random(29);
    std::vector<SquareCase> cases;
    for (int i = 0; i < 3000; ++i) {
        const auto side = [&](size_t most) { return 1 + random() % most; };
        // About seven images in ten have sides of 1 to 40, the rest of 1 to 300.
        const size_t most = random() % 10 < 7 ? 40 : 300;
        // Values inside braces are evaluated left to right, so the draws go to the fields in a
        // fixed order; as plain function arguments their order would be open.
        cases.push_back({side(most), side(most), static_cast<int>(random() % 8),
                         kScales[random() % std::size(kScales)], static_cast<int>(random() % 4),
                         static_cast<int>(random() % 3), spaces[random() % std::size(spaces)]});
    }
    // Large and long thin images, at their own size and scaled.
    const SquareCase large[] = {
        {2000, 1999, 0, 1, 0, 0, device.get()}, {1999, 2000, 3, 1, 1, 0, device.get()},
        {1, 2000, 0, 1, 0, 0, device.get()},    {2000, 1, 6, 1, 2, 0, gray.get()},
        {1500, 7, 1, 2, 0, 1, linearRGB.get()}, {3, 1700, 7, 0.5, 1, 0, device.get()},
        {1601, 1200, 2, 1, 0, 1, device.get()}, {1200, 1601, 5, 1.5, 2, 0, linearGray.get()},
        {1003, 998, 4, 3, 0, 0, device.get()},  {17, 1999, 3, 1, 0, 2, CGColorSpaceGetSRGB()},
    };
    cases.insert(cases.end(), std::begin(large), std::end(large));
    for (const SquareCase& c : cases) {
        const auto image = c.make(random);
        // The reference takes two steps, making the square image and then drawing it into the
        // bitmap; the call compared with it is given the original image.
        CFHolder<CGContext> canvas(ZVUIImageColorAnalyzer::createContextForImage(
            ZVUIAdditions::zv_computeSquareImage(image)));
        CFHolder<CGContext> fused(
            ZVUIImageColorAnalyzer::createContextForSquareVersionOfImage(image));
        // Must come before the comparison: bitmapBytes is empty for a missing bitmap, so two
        // failures would count as equal.
        ASSERT_TRUE(canvas) << c.describe();
        ASSERT_EQ(bitmapBytes(fused.get()), bitmapBytes(canvas.get())) << c.describe();
    }
}

// Each way of making the analysis bitmap says why it made none; the bitmap is there exactly
// when the failure is none.
TEST(ZVUIImageColorAnalyzer, AnalysisBitmapsSayWhyThereIsNone) {
    using Failure = ZVUIAnalysisBitmapFailure;
    const auto opaque = [](size_t, size_t) { return Pixel{10, 20, 30, 255}; };
    struct Case {
        const char* name;
        std::shared_ptr<UIImage> image;
        Failure ofImage, ofSquareVersion;
    };
    // A 1 x 16385 image is cheap, but its square version is past the 2^28 pixels of the limit.
    const Case cases[] = {
        {"null", nullptr, Failure::noImage, Failure::noImage},
        {"no pixels", UIImage::make(), Failure::noImage, Failure::noImage},
        {"square", makeImage(22, 22, opaque), Failure::none, Failure::none},
        {"wide", makeImage(30, 20, opaque), Failure::none, Failure::none},
        {"long thin", makeImage(1, 16385, opaque), Failure::none, Failure::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZVUIAnalysisBitmap ofImage = ZVUIImageColorAnalyzer::analysisBitmapForImage(c.image);
        EXPECT_EQ(ofImage.failure, c.ofImage);
        EXPECT_EQ(static_cast<bool>(ofImage), c.ofImage == Failure::none);
        const ZVUIAnalysisBitmap ofSquareVersion =
            ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfImage(c.image);
        // The square version of 1 × 16385 has 16385 * 16385 = 268,468,225 pixels, above 2^28 =
        // 268,435,456; a side of 16384 would meet the limit exactly. The plain bitmap of the same
        // image is 22 × 22 and so unaffected.
        EXPECT_EQ(ofSquareVersion.failure, c.ofSquareVersion);
        EXPECT_EQ(static_cast<bool>(ofSquareVersion), c.ofSquareVersion == Failure::none);
    }
}

TEST(ZVUIImageColorAnalyzerDeathTest, AnalysisBitmapsWithoutSRGBSpaceSaySo) {
    using Failure = ZVUIAnalysisBitmapFailure;
    const auto opaque = [](size_t, size_t) { return Pixel{10, 20, 30, 255}; };
    // Only defined here and called after the switch is set. The threadsafe style runs the test
    // again from its start in the child, so a call at this point would build the sRGB space there
    // too early.
    const auto failuresAsExpected = [&] {
        const auto wide = makeImage(30, 20, opaque);
        return ZVUIImageColorAnalyzer::analysisBitmapForImage(wide).failure ==
                   Failure::noColorSpace &&
               ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfImage(wide).failure ==
                   Failure::noColorSpace &&
               // The limit is checked first.
               ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfImage(
                   makeImage(1, 16385, opaque))
                       .failure == Failure::tooLarge;
    };
    // A child of its own, so that the sRGB space has not been built yet when profiles fail.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZVGraphicsUtilitiesSetProfileCreationFailsForTesting(true);
            std::_Exit(failuresAsExpected() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Every allocation of making the bitmap, failed in turn: the bitmap's own gives noMemory, any
// other std::bad_alloc or a bitmap made all the same, never another reason.
TEST(ZVUIImageColorAnalyzer, AnalysisBitmapsWithoutMemorySaySo) {
    const auto opaque = [](size_t, size_t) { return Pixel{10, 20, 30, 255}; };
    // Made before counting starts, so the images' own allocations are neither counted nor failed.
    const auto wide = makeImage(30, 20, opaque);
    const auto square = makeImage(22, 22, opaque);
    const std::pair<const char*, std::function<ZVUIAnalysisBitmap()>> ways[] = {
        {"image", [&] { return ZVUIImageColorAnalyzer::analysisBitmapForImage(square); }},
        {"square version",
         [&] { return ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfImage(wide); }},
    };
    for (const auto& [name, make] : ways) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(make()); // the sRGB space and the first-use state, made before counting
        // The second call, with first-use state in place, gives the number of allocations to fail.
        // This relies on later calls allocating as often, which the check of fired confirms for
        // each index.
        const long before = AllocationFaults::count();
        ASSERT_TRUE(make());
        const long allocations = AllocationFaults::count() - before;
        int noMemory = 0;
        for (long index = 0; index < allocations; ++index) {
            // The results outlive the inner block, so the expectations, which may allocate, run
            // once the fault guard is gone.
            ZVUIAnalysisBitmap bitmap;
            bool threw = false, fired = false;
            {
                AllocationFaults faults(index);
                try {
                    bitmap = make();
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                fired = faults.fired();
            }
            // A fault that did not fire means the call made fewer allocations than counted, and
            // the index proved nothing.
            EXPECT_TRUE(fired) << index;
            // After a throw bitmap still holds its default value, which says nothing about the
            // call.
            if (threw) continue;
            EXPECT_TRUE(bitmap.failure == ZVUIAnalysisBitmapFailure::none ||
                        bitmap.failure == ZVUIAnalysisBitmapFailure::noMemory)
                << index;
            EXPECT_EQ(static_cast<bool>(bitmap), bitmap.failure == ZVUIAnalysisBitmapFailure::none);
            noMemory += bitmap.failure == ZVUIAnalysisBitmapFailure::noMemory;
        }
        // Exactly two of the allocations end in noMemory; the others throw or are survived, so a
        // change in how the context is allocated shows up here.
        EXPECT_EQ(noMemory, 2) << allocations; // the context and its pixels
    }
}

TEST(ZVUIImageColorAnalyzer, SquareVersionBitmapIsNullWhereTheSquareImageGivesNone) {
    const auto opaque = [](size_t, size_t) { return Pixel{10, 20, 30, 255}; };
    // No image, no pixels, and a square version past the image-context limit (2^28 pixels).
    const std::shared_ptr<UIImage> images[] = {nullptr, UIImage::make(),
                                               makeImage(1, 20000, opaque)};
    // Both routes must fail on the same inputs. What zv_computeSquareImage returns goes straight
    // into createContextForImage, which accepts null; a side of 20000 makes 400,000,000 pixels,
    // past the limit.
    for (const auto& image : images) {
        EXPECT_EQ(CFHolder<CGContext>(ZVUIImageColorAnalyzer::createContextForImage(
                                          ZVUIAdditions::zv_computeSquareImage(image)))
                      .get(),
                  nullptr);
        EXPECT_EQ(
            CFHolder<CGContext>(ZVUIImageColorAnalyzer::createContextForSquareVersionOfImage(image))
                .get(),
            nullptr);
    }
    // Nothing is attached to the image.
    const auto image = makeImage(30, 20, opaque);
    CFHolder<CGContext> context(
        ZVUIImageColorAnalyzer::createContextForSquareVersionOfImage(image));
    EXPECT_TRUE(context);
    EXPECT_EQ(ZVRuntimeUtil::associatedValueForKey(kZVImageSquareVersion, image.get()), nullptr);
}
