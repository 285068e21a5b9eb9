/*
 * Works out how a non-square image is laid on a square canvas: the side, the centred image
 * rectangle and a fill colour probed from the image itself. The probe cuts out one pixel, draws it
 * into a four-byte bitmap and packs the bytes into an integer, which the recipe then unpacks into
 * colour components. The result only describes the drawing; callers carry it out.
 */
#include <ZVUIUtil/Image/ZVSquareVersionInternal.h>

#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/UIColor.h>

#include <limits>

namespace {

// Divides in float before widening, so 128 gives the float nearest to 128/255, about 0.502.
double unpackChannel(uint64_t packed, unsigned shift) {
    return static_cast<double>(static_cast<float>((packed >> shift) & 0xFF) / 255.0f);
}

} // namespace

bool zvsquare::isSquare(const std::shared_ptr<UIImage>& image) {
    if (!image) return false;
    const CGSize size = image->size();
    return size.width == size.height;
}

uint64_t zvsquare::colorAtPixel(const std::shared_ptr<UIImage>& image, uint64_t x, uint64_t y) {
    if (!image) return 0;
    const CGFloat s = image->scale();
    CFHolder<CGImage> pixel(CGImageCreateWithImageInRect(
        image->CGImage(),
        CGRectMake(static_cast<double>(x) * s, static_cast<double>(y) * s, 1, 1)));
    if (!pixel) return std::numeric_limits<uint64_t>::max();

    // Zeroed so that a context that cannot be made yields 0, transparent black, instead of stray
    // stack bytes.
    uint8_t bytes[4] = {0, 0, 0, 0};
    CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceRGB());
    CFHolder<CGContext> context(CGBitmapContextCreate(
        bytes, 1, 1, 8, 4, space.get(), kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big));
    if (context) CGContextDrawImage(context.get(), CGRectMake(0, 0, 1, 1), pixel.get());
    space.reset();
    context.reset();
    pixel.reset();
    // Big-endian order puts alpha first in memory, so the bytes 255, 16, 32, 48 pack to
    // 0xFF102030.
    return (static_cast<uint64_t>(bytes[0]) << 24) | (static_cast<uint64_t>(bytes[1]) << 16) |
           (static_cast<uint64_t>(bytes[2]) << 8) | static_cast<uint64_t>(bytes[3]);
}

ZVCanvasRecipe zvsquare::recipeFor(const std::shared_ptr<UIImage>& image) {
    const CGSize size = image->size();
    // The top-right point; a width below 1 point probes column 0, one beyond the integers fails.
    const double right = size.width - 1;
    // Converting a negative or too large double to an integer is undefined, so both ends are
    // tested before the cast. A width of 100.5 probes column 99.
    uint64_t x = 0;
    if (right >= 0x1p64)
        x = std::numeric_limits<uint64_t>::max();
    else if (right > 0)
        x = static_cast<uint64_t>(right);
    ZVCanvasRecipe recipe = recipeFor(size, image->scale(), colorAtPixel(image, x, 0));
    recipe.image = image;
    return recipe;
}

ZVCanvasRecipe zvsquare::recipeFor(CGSize size, CGFloat scale, uint64_t packed) {
    const CGFloat w = size.width, h = size.height;
    const CGFloat side = w < h ? h : w;
    ZVCanvasRecipe recipe;
    recipe.size = CGSizeMake(side, side);
    recipe.scale = scale;
    // A probe outside the bitmap returns all ones, which unpacks here to opaque white.
    recipe.fill = UIColor::colorWithRed(unpackChannel(packed, 16), unpackChannel(packed, 8),
                                        unpackChannel(packed, 0), unpackChannel(packed, 24));
    recipe.fillRect = CGRectMake(0, 0, side, side);
    // For 100 x 40 points the side is 100 and the image lands at (0, 30) with its size unchanged.
    recipe.imageRect = CGRectMake(CGRectGetMidX(recipe.fillRect) - w * 0.5,
                                  CGRectGetMidY(recipe.fillRect) - h * 0.5, w, h);
    return recipe;
}
