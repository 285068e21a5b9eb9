#include <ZVUIUtil/Utility/TRColor.h>

#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/CGColor.h>
#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>

#include <cstdint>

namespace {

// Fills a zeroed one-pixel premultiplied alpha-first big-endian bitmap in `target` with `color`
// and reads it back: red, green, blue premultiplied, each byte / 255. Opaque black when there is
// no colour or no context. Releases the colour, then the context.
TRColor drawThroughPixel(CFHolder<const CGColor>& color, CGColorSpaceRef target) {
    if (!color) return TRColor();
    uint8_t pixel[4] = {0, 0, 0, 0};
    CFHolder<CGContext> context(CGBitmapContextCreate(pixel, 1, 1, 8, 4, target, 0x4002));
    if (!context) {
        color.reset();
        return TRColor();
    }
    CGContextSetFillColorWithColor(context.get(), color.get());
    CGContextFillRect(context.get(), CGRectMake(0, 0, 1, 1));
    color.reset();
    context.reset();
    return TRColor(pixel[1] / 255.0, pixel[2] / 255.0, pixel[3] / 255.0, pixel[0] / 255.0);
}

} // namespace

TRColor::TRColor(const CGColor* color) : TRColor() {
    if (!color) return;
    const double* c = CGColorGetComponents(color);
    switch (CGColorGetNumberOfComponents(color)) {
    case 1:
        red = green = blue = c[0];
        break;
    case 2:
        red = green = blue = c[0];
        alpha = c[1];
        break;
    case 3:
        red = c[0];
        green = c[1];
        blue = c[2];
        break;
    case 4:
        red = c[0];
        green = c[1];
        blue = c[2];
        alpha = c[3];
        break;
    default:
        break;
    }
    CGColorSpaceRef own = CGColorGetColorSpace(color);
    CGColorSpaceRef srgb = CGColorSpaceGetSRGB();
    if (own && srgb && CFEqual(own, srgb)) return;
    // The colour drawn is the platform colour's own components in its own space.
    CFHolder<const CGColor> drawn(CGColorCreate(own, c));
    *this = drawThroughPixel(drawn, srgb);
}

TRColor TRColor::ConvertColorSpace(CGColorSpaceRef source, CGColorSpaceRef target) const {
    if (source && target && CFEqual(source, target)) return *this;
    // The component array holds red, green, blue and alpha: only an RGB source can read it.
    if (CGColorSpaceGetModel(source) != kCGColorSpaceModelRGB) return TRColor();
    const double components[4] = {red, green, blue, alpha};
    CFHolder<const CGColor> color(CGColorCreate(source, components));
    return drawThroughPixel(color, target);
}

const CGColor* TRColor::CreateCGColor() const {
    CGColorSpaceRef srgb = CGColorSpaceGetSRGB();
    if (!srgb) return nullptr;
    const double components[4] = {red, green, blue, alpha};
    return CGColorCreate(srgb, components);
}
