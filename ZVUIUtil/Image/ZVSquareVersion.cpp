#include <ZVUIUtil/Image/ZVSquareVersionInternal.h>

#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/UIColor.h>

#include <limits>

namespace {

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

    uint8_t bytes[4] = {0, 0, 0, 0};
    CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceRGB());
    CFHolder<CGContext> context(CGBitmapContextCreate(
        bytes, 1, 1, 8, 4, space.get(), kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big));
    if (context) CGContextDrawImage(context.get(), CGRectMake(0, 0, 1, 1), pixel.get());
    space.reset();
    context.reset();
    pixel.reset();
    return (static_cast<uint64_t>(bytes[0]) << 24) | (static_cast<uint64_t>(bytes[1]) << 16) |
           (static_cast<uint64_t>(bytes[2]) << 8) | static_cast<uint64_t>(bytes[3]);
}

ZVCanvasRecipe zvsquare::recipeFor(const std::shared_ptr<UIImage>& image) {
    const CGSize size = image->size();
    const CGFloat w = size.width, h = size.height;
    const CGFloat side = w < h ? h : w;

    // The top-right point; a width below 1 point probes column 0, one beyond the integers fails.
    const double right = w - 1;
    uint64_t x = 0;
    if (right >= 0x1p64)
        x = std::numeric_limits<uint64_t>::max();
    else if (right > 0)
        x = static_cast<uint64_t>(right);
    const uint64_t packed = colorAtPixel(image, x, 0);

    ZVCanvasRecipe recipe;
    recipe.size = CGSizeMake(side, side);
    recipe.scale = image->scale();
    recipe.fill = UIColor::colorWithRed(unpackChannel(packed, 16), unpackChannel(packed, 8),
                                        unpackChannel(packed, 0), unpackChannel(packed, 24));
    recipe.fillRect = CGRectMake(0, 0, side, side);
    recipe.image = image;
    recipe.imageRect = CGRectMake(CGRectGetMidX(recipe.fillRect) - w * 0.5,
                                  CGRectGetMidY(recipe.fillRect) - h * 0.5, w, h);
    return recipe;
}
