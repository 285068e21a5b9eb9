#include <ZVUIUtil/Image/ZVUIImageColorAnalyzer.h>

#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include "support/AnalysisBitmap.h"
#include "support/TestImages.h"
#include "support/TestProfiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using zvtest::makeImage;
using zvtest::Pixel;

// The analysis bitmap's pixel (x, y) as red, green, blue, alpha.
Pixel at(CGContextRef context, size_t x, size_t y) {
    const auto* p = static_cast<const uint8_t*>(CGBitmapContextGetData(context)) + y * 88 + x * 4;
    return {p[2], p[1], p[0], p[3]};
}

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
    if (x < 12) return {20, 30, 110, 255};
    if (y < 8) return {250, 220, 40, 255};
    if (y < 15) return {240, 240, 235, 255};
    return {200, 40, 30, 255};
}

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
    ASSERT_TRUE(AnalyzeImagePlease(context.get(), engine));
    const auto record = ZVUIImageColorAnalyzer::analyzeImage(image);
    EXPECT_TRUE(record->backgroundColor()->isEqual(*rgb(engine.backgroundColor)));
    EXPECT_TRUE(record->textPrimaryColor()->isEqual(*rgb(engine.textPrimaryColor)));
    EXPECT_TRUE(record->textSecondaryColor()->isEqual(*rgb(engine.textSecondaryColor)));
    EXPECT_EQ(record->isBackgroundLight(), engine.isBackgroundLight);
    EXPECT_FALSE(engine.backgroundColor == engine.textPrimaryColor);
    EXPECT_FALSE(isFallback(*record));
}

TEST(ZVUIImageColorAnalyzer, ColorFromTRColorKeepsComponents) {
    const auto color = ZVUIImageColorAnalyzer::colorFromTRColor(TRColor(1.2, -0.1, 0.3, 0.5));
    EXPECT_EQ(color->components(), (std::vector<double>{1.2, -0.1, 0.3, 0.5}));
    EXPECT_EQ(CGColorSpaceGetModel(color->colorSpace()), kCGColorSpaceModelRGB);
}

TEST(ZVUIImageColorAnalyzer, OpaqueAnalysisSizeImageArrivesByteForByte) {
    TestRandom random(7);
    std::vector<Pixel> pixels(22 * 22);
    for (Pixel& p : pixels)
        p = {random.byte(), random.byte(), random.byte(), 255};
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
    ASSERT_EQ(
        CFHolder<CGImage>(CGImageCreateCopyWithColorSpace(grey.get(), CGColorSpaceGetSRGB())).get(),
        nullptr);
    CFHolder<CGContext> greyContext(
        ZVUIImageColorAnalyzer::createContextForImage(UIImage::imageWithCGImage(grey.get())));
    const Pixel matched = at(greyContext.get(), 5, 5);
    EXPECT_EQ(matched[0], matched[1]);
    EXPECT_EQ(matched[1], matched[2]);
    EXPECT_NEAR(matched[0], 188, 1);
    EXPECT_EQ(matched[3], 255);
}

TEST(ZVUIImageColorAnalyzer, TransparencyArrivesPremultipliedOverTransparentBlack) {
    const Pixel clear{0, 0, 0, 0}, half{100, 50, 0, 128};
    const auto image = makeImage(22, 22, [&](size_t x, size_t) { return x < 11 ? clear : half; });
    CFHolder<CGContext> context(ZVUIImageColorAnalyzer::createContextForImage(image));
    EXPECT_EQ(at(context.get(), 3, 4), clear);
    EXPECT_EQ(at(context.get(), 15, 4), half);
}

TEST(ZVUIImageColorAnalyzer, ToggleFlipsTheSwitch) {
    const bool before = GetToggleImageColorUtilitiesTempFileState();
    EXPECT_TRUE(ToggleImageColorUtilitiesTempFileCommand());
    EXPECT_EQ(GetToggleImageColorUtilitiesTempFileState(), !before);
    EXPECT_TRUE(ToggleImageColorUtilitiesTempFileCommand());
    EXPECT_EQ(GetToggleImageColorUtilitiesTempFileState(), before);
}
