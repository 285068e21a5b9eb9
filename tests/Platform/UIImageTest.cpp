/*
 * Tests the orientation, scale and decoding of images, and the stack of bitmap contexts that
 * drawing goes to. Most pictures come from gradient, whose pixels encode their own position, so
 * the bytes that pixelsOf reads back show where each pixel went. The drawing tests begin a
 * context, set a colour and fill or draw an image, take the result and end the context. Colours,
 * fills and draws act on the current context of the thread, so each begin needs its end, or the
 * next test would start with a context left over.
 */
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/UIColor.h>
#include <ZVUIUtil/Platform/UIImage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// An opaque device RGB image whose pixel (x, y) is (x, y, 7).
CFHolder<CGImage> gradient(size_t width, size_t height) {
    Bytes pixels;
    // Rows are laid out top to bottom with four bytes a pixel. Coordinates are cut to a byte, so
    // positions are unique only up to 256 pixels a side.
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255});
    CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceRGB());
    return CFHolder<CGImage>(ZVImageCreate(width, height, space.get(), std::move(pixels), true));
}

// Pixel bytes of an image (red, green, blue, alpha for RGB images).
Bytes pixelsOf(const std::shared_ptr<UIImage>& image) {
    // The image must not be null and must have pixels. The returned bytes are a copy, so they stay
    // valid after a temporary image is gone.
    const CGImageRef cg = image->CGImage();
    const uint8_t* p = ZVImageGetPixels(cg);
    return Bytes(p, p + CGImageGetBytesPerRow(cg) * CGImageGetHeight(cg));
}

// Stored 500 × 800 with EXIF orientation 6.
const std::string kRotatedSample =
    (std::filesystem::path(ZVUI_TEST_DATA_DIR).parent_path().parent_path() / "samples" /
     "two-wings-rotated.jpg")
        .string();

} // namespace

TEST(UIImage, OrientationSizeAndScale) {
    const auto cg = gradient(4, 2);
    struct Case {
        int exif;
        UIImageOrientation orientation;
        CGSize size; // at scale 2
    };
    // The stored 4 × 2 pixels are 2 × 1 points at scale 2. Orientations 5 to 8 include a quarter
    // turn, which swaps the sides to 1 × 2.
    const Case cases[] = {
        {1, UIImageOrientationUp, {2, 1}},
        {2, UIImageOrientationUpMirrored, {2, 1}},
        {3, UIImageOrientationDown, {2, 1}},
        {4, UIImageOrientationDownMirrored, {2, 1}},
        {5, UIImageOrientationLeftMirrored, {1, 2}},
        {6, UIImageOrientationRight, {1, 2}},
        {7, UIImageOrientationRightMirrored, {1, 2}},
        {8, UIImageOrientationLeft, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exif);
        EXPECT_EQ(UIImageOrientationFromEXIF(c.exif), c.orientation);
        EXPECT_EQ(UIImageOrientationToEXIF(c.orientation), c.exif);
        const auto image = UIImage::imageWithCGImage(cg.get(), 2, c.orientation);
        EXPECT_EQ(image->size(), c.size);
        // The very same stored image comes back: orientation and scale only describe it, and no
        // pixels are turned.
        EXPECT_EQ(image->CGImage(), cg.get());
        EXPECT_EQ(image->scale(), 2.0);
        EXPECT_EQ(image->imageOrientation(), c.orientation);
    }
    EXPECT_EQ(UIImageOrientationFromEXIF(0), UIImageOrientationUp);
    EXPECT_EQ(UIImageOrientationFromEXIF(9), UIImageOrientationUp);

    // A scale that is zero, negative or infinite falls back to 1, since the size in points is the
    // pixel size divided by it.
    for (double scale : {0.0, -1.0, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(UIImage::imageWithCGImage(cg.get(), scale)->scale(), 1.0);
    EXPECT_EQ(UIImage::imageWithCGImage(nullptr), nullptr);

    const auto empty = UIImage::make();
    EXPECT_EQ(empty->CGImage(), nullptr);
    EXPECT_EQ(empty->size(), CGSizeMake(0, 0));
}

TEST(UIImage, LoadsFilesAndBytesWithTheirOrientation) {
    const auto fromFile = UIImage::loadContentsOfFile(kRotatedSample);
    ASSERT_TRUE(fromFile) << fromFile.message;
    EXPECT_EQ(fromFile.format, "jpeg");
    EXPECT_EQ(fromFile.image->imageOrientation(), UIImageOrientationRight);
    // The stored width stays 500 while the size in points is turned to 800 × 500; code that mixes
    // the two has the sides swapped.
    EXPECT_EQ(CGImageGetWidth(fromFile.image->CGImage()), 500u);
    EXPECT_EQ(fromFile.image->size(), CGSizeMake(800, 500));

    std::ifstream in(kRotatedSample, std::ios::binary);
    // Stream buffer iterators read the raw bytes; formatted input would skip those that look like
    // white space.
    const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
    const auto fromBytes = UIImage::imageWithData(bytes.data(), bytes.size());
    ASSERT_NE(fromBytes, nullptr);
    EXPECT_EQ(pixelsOf(fromBytes), pixelsOf(fromFile.image));

    const Bytes junk{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // loadData says why it failed, while imageWithData gives only null for the same bytes.
    const auto bad = UIImage::loadData(junk.data(), junk.size());
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.status, ZVImageDecodeStatus::unknownFormat);
    EXPECT_FALSE(bad.message.empty());
    EXPECT_EQ(bad.image, nullptr);
    EXPECT_EQ(UIImage::imageWithData(junk.data(), junk.size()), nullptr);

    const auto missing = UIImage::loadContentsOfFile("/nonexistent/image.png");
    EXPECT_EQ(missing.status, ZVImageDecodeStatus::cannotReadFile);
    EXPECT_EQ(missing.readMessage, "No such file or directory");
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/nonexistent/image.png"), nullptr);

    ZVImageDecodeOptions small;
    // The sample has 500 × 800 = 400000 pixels, far above this limit.
    small.maxPixels = 1000;
    EXPECT_EQ(UIImage::loadContentsOfFile(kRotatedSample, small).status,
              ZVImageDecodeStatus::tooLarge);
}

TEST(UIGraphics, FillsOfNOver255LandOnN) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 1), true, 1);
    for (unsigned n = 0; n < 256; ++n) {
        // Rounding to float can put the component just below n / 255. A fill that cut off the
        // fraction, instead of rounding, would then store n - 1.
        const double c = static_cast<double>(static_cast<float>(n) / 255.0f);
        UIColor::colorWithRed(c, c, c, 1)->set();
        UIRectFill(CGRectMake(0, 0, 1, 1));
        const auto image = UIGraphicsGetImageFromCurrentImageContext();
        ASSERT_EQ(pixelsOf(image), (Bytes{uint8_t(n), uint8_t(n), uint8_t(n), 255})) << n;
    }
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST(UIGraphics, ContextSizesOpacityAndTheStack) {
    struct Case {
        CGSize size;
        double scale;
        size_t width, height; // pixels; 0 when no canvas
    };
    // A fractional pixel size rounds up, so 0.5 points at scale 1 is 1 pixel, while a third of a
    // point at scale 3 is exactly 1 and must not become 2. Scale 0 acts as 1. Sides that are zero,
    // negative or not a number, and a canvas of 10^12 pixels, give no canvas.
    const Case cases[] = {
        {{2, 2}, 1, 2, 2},  {{0.5, 2}, 1, 1, 2},          {{100, 50}, 2, 200, 100},
        {{2, 3}, 0, 2, 3},  {{1.0 / 3, 1}, 3, 1, 3},      {{0, 5}, 1, 0, 0},
        {{-1, 5}, 1, 0, 0}, {{std::nan(""), 1}, 1, 0, 0}, {{1e6, 1e6}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width);
        UIGraphicsBeginImageContextWithOptions(c.size, true, c.scale);
        CGContextRef context = UIGraphicsGetCurrentContext();
        EXPECT_EQ(CGBitmapContextGetWidth(context), c.width);
        EXPECT_EQ(CGBitmapContextGetHeight(context), c.height);
        const auto image = UIGraphicsGetImageFromCurrentImageContext();
        if (c.width == 0) {
            EXPECT_EQ(image, nullptr);
            UIRectFill(CGRectMake(0, 0, 1, 1)); // nothing to fill
        } else {
            EXPECT_EQ(image->scale(), c.scale == 0 ? 1.0 : c.scale);
        }
        // The end is needed even when there was no canvas, because the begin still pushed a
        // context.
        UIGraphicsEndImageContext();
    }

    // Opaque canvases start opaque black; others transparent black.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 1), false, 1);
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(2, 1), true, 1);
    const auto opaque = UIGraphicsGetImageFromCurrentImageContext();
    EXPECT_EQ(pixelsOf(opaque), (Bytes{0, 0, 0, 255, 0, 0, 0, 255}));
    EXPECT_EQ(CGImageGetAlphaInfo(opaque->CGImage()), kCGImageAlphaNoneSkipLast);
    UIGraphicsEndImageContext();
    // Ending the inner context makes the outer one current again, with its own size and opacity.
    EXPECT_EQ(pixelsOf(UIGraphicsGetImageFromCurrentImageContext()), (Bytes{0, 0, 0, 0}));

    // The stack belongs to the thread.
    std::thread([] { EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr); }).join();
    UIGraphicsEndImageContext();
    UIGraphicsEndImageContext(); // an extra end is ignored
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
    UIColor::blackColor()->set(); // nothing current
}

TEST(UIGraphics, EndingWithTheImageGivesTheImageOfTheCanvas) {
    for (const bool opaque : {true, false}) {
        SCOPED_TRACE(opaque);
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(3, 2), opaque, 2);
        UIColor::colorWithRed(0.2, 0.4, 0.6, 0.5)->set();
        // At scale 2 this covers pixels 0.5 to 4.5 across and 0 to 3 down. The half-covered edges
        // and the half alpha give the two images more than flat colour to agree on.
        UIRectFill(CGRectMake(0.25, 0, 2, 1.5));
        // The target is 4 × 3 pixels at scale 2, the size of the gradient, and starts at pixel (2,
        // 1).
        UIImage::imageWithCGImage(gradient(4, 3).get())
            ->drawInRect(CGRectMake(1, 0.5, 2, 1.5), kCGBlendModeNormal, 0.75);
        // The copy has to come first: the next call ends the context as it takes the image.
        const auto copied = UIGraphicsGetImageFromCurrentImageContext();
        const auto taken = ZVGraphicsEndImageContextTakingImage();
        EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
        ASSERT_TRUE(copied && taken);
        EXPECT_EQ(pixelsOf(taken), pixelsOf(copied));
        EXPECT_EQ(taken->scale(), 2.0);
        EXPECT_EQ(CGImageGetAlphaInfo(taken->CGImage()), CGImageGetAlphaInfo(copied->CGImage()));
    }
    // A context without a canvas is popped all the same; none gives null.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 1), true, 1);
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(0, 1), true, 1);
    EXPECT_EQ(ZVGraphicsEndImageContextTakingImage(), nullptr);
    // The context still current is the 1 × 1 one begun first, which shows that only the one
    // without a canvas was popped.
    EXPECT_NE(UIGraphicsGetCurrentContext(), nullptr);
    UIGraphicsEndImageContext();
    EXPECT_EQ(ZVGraphicsEndImageContextTakingImage(), nullptr);
}

TEST(UIGraphics, DrawAppliesOrientationScaleAndAlpha) {
    const auto cg = gradient(3, 2); // stored 3 × 2: (x, y, 7)
    const auto upright = [&](UIImageOrientation orientation) {
        const auto image = UIImage::imageWithCGImage(cg.get(), 2, orientation);
        // A canvas of the image's size and scale has one pixel for each stored pixel, so drawing
        // moves pixels without blending neighbours. For the upright 3 × 2 image that is 1.5 × 1
        // points at scale 2, or 3 × 2 pixels.
        UIGraphicsBeginImageContextWithOptions(image->size(), false, 2);
        image->drawInRect(CGRectMake(0, 0, image->size().width, image->size().height),
                          kCGBlendModeNormal, 1.0);
        const auto drawn = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return drawn;
    };
    EXPECT_EQ(pixelsOf(upright(UIImageOrientationUp)),
              pixelsOf(UIImage::imageWithCGImage(cg.get())));
    // Needs 90° clockwise: the stored bottom-left pixel comes to the top-left.
    const auto right = upright(UIImageOrientationRight);
    EXPECT_EQ(CGImageGetWidth(right->CGImage()), 2u);
    EXPECT_EQ(CGImageGetHeight(right->CGImage()), 3u);
    // Each row of the result is a stored column read from the bottom up: (0, 1) and (0, 0), then
    // (1, 1) and (1, 0), then (2, 1) and (2, 0).
    EXPECT_EQ(pixelsOf(right), (Bytes{0, 1, 7, 255, 0, 0, 7, 255, 1, 1, 7, 255,
                                      1, 0, 7, 255, 2, 1, 7, 255, 2, 0, 7, 255}));

    // Half alpha over transparent black, and blend modes other than normal draw nothing.
    const auto image = UIImage::imageWithCGImage(cg.get());
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 1), false, 1);
    image->drawInRect(CGRectMake(0, 0, 1, 1), static_cast<CGBlendMode>(1), 1.0);
    image->drawInRect(CGRectMake(0, 0, 1, 1), kCGBlendModeNormal, 0.0);
    EXPECT_EQ(pixelsOf(UIGraphicsGetImageFromCurrentImageContext()), (Bytes{0, 0, 0, 0}));
    // Cuts out the single stored pixel (2, 1), whose bytes are 2, 1, 7, 255.
    const auto single = UIImage::imageWithCGImage(
        CFHolder<CGImage>(CGImageCreateWithImageInRect(cg.get(), CGRectMake(2, 1, 1, 1))).get());
    single->drawInRect(CGRectMake(0, 0, 1, 1), kCGBlendModeNormal, 0.5);
    // Colours are stored multiplied by alpha, with halves rounded up: 2, 1, 7 and 255 halve to 1,
    // 0.5, 3.5 and 127.5, giving 1, 1, 4 and 128.
    EXPECT_EQ(pixelsOf(UIGraphicsGetImageFromCurrentImageContext()), (Bytes{1, 1, 4, 128}));
    UIGraphicsEndImageContext();
    image->drawInRect(CGRectMake(0, 0, 1, 1), kCGBlendModeNormal, 1.0); // no context
}
