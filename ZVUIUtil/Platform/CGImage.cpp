/*
 * Makes, copies, crops and turns bitmap images whose pixels are kept in one form: packed rows of
 * premultiplied 8-bit grey or RGB, each pixel ending in an alpha byte. CGImageCreate converts
 * other layouts on the way in, so the later steps need only a pixel size of 2 or 4. New pixel
 * buffers end in makeImage, which puts them under a shared pointer, and a re-tagged copy shares
 * that pointer instead of the bytes being copied. Because pixels may be shared, they are finished
 * before the image is made and not written afterwards.
 */
#include <ZVUIUtil/Platform/CGImageInternal.h>

#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/CGContextInternal.h>
#include <ZVUIUtil/Platform/ZVPixelBuffer.h>
#include <ZVUIUtil/Platform/ZVPixelLayout.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool isStorableModel(CGColorSpaceRef space) {
    const CGColorSpaceModel model = CGColorSpaceGetModel(space);
    return model == kCGColorSpaceModelMonochrome || model == kCGColorSpaceModelRGB;
}

// Tests by division, since width * height * pixelSize could itself wrap round. Zero sizes are
// turned away first, which also keeps the second divisor from being zero.
bool sizeFits(size_t width, size_t height, size_t pixelSize) {
    if (width == 0 || height == 0) return false;
    constexpr size_t maxSize = std::numeric_limits<size_t>::max();
    return width <= maxSize / pixelSize && height <= maxSize / (width * pixelSize);
}

// An image owning `pixels`, a vector or a frame.
template <typename Storage>
CGImageRef makeImage(size_t width, size_t height, CGColorSpaceRef space, Storage pixels,
                     bool opaque) {
    // The buffer is moved to its final place before its address is taken. The second pointer
    // shares ownership with `owner` but points at the bytes, so the whole storage object lives
    // until the last image using it goes.
    auto owner = std::make_shared<const Storage>(std::move(pixels));
    std::shared_ptr<const uint8_t> data(owner, owner->data());
    return new CGImage(width, height, space, std::move(data), opaque);
}

bool fitsStorage(size_t width, size_t height, CGColorSpaceRef space, size_t bytes) {
    if (!isStorableModel(space)) return false;
    const size_t pixelSize = CGColorSpaceGetNumberOfComponents(space) + 1;
    // The product is compared only after sizeFits has shown that it can't wrap, so a wrapped size
    // can't match a short buffer.
    return sizeFits(width, height, pixelSize) && bytes == width * height * pixelSize;
}

// Whether premultiplied or skipped-alpha pixels of the layout lie as the stored ones do.
bool isStoredOrder(const ZVPixelLayout& layout) {
    return layout.premultiplied && layout.red == 0 && layout.green == 1 && layout.blue == 2 &&
           layout.alpha == 3;
}

// Turns pixels of the stored order in place into what the per-pixel conversion gives: the alpha
// byte 255 when it is skipped, else each colour clamped to its alpha. Returns whether all are
// opaque.
bool normalizeStoredOrder(std::vector<uint8_t>& pixels, bool hasAlpha) {
    uint8_t* p = pixels.data();
    const size_t count = pixels.size() / 4;
    if (!hasAlpha) {
        ZVSetFourthBytesOpaque(p, count);
        return true;
    }
    // The AND of the alpha bytes stays 255 only if each one is 255; a single 254 clears a bit for
    // good. This finds opacity without a branch per pixel.
    unsigned allAlpha = 255;
    for (size_t i = 0; i < count; ++i, p += 4) {
        const uint8_t a = p[3];
        // Changes nothing in well-formed premultiplied pixels; a red of 200 under alpha 128
        // becomes 128.
        p[0] = std::min(p[0], a);
        p[1] = std::min(p[1], a);
        p[2] = std::min(p[2], a);
        allAlpha &= a;
    }
    return allAlpha == 255;
}

// Rows of the stored order copied without a pass of zeroes first.
std::vector<uint8_t> copyRows(const uint8_t* bytes, size_t width, size_t height,
                              size_t bytesPerRow) {
    // Needs 4-byte pixels, bytesPerRow of at least width * 4 and a size already checked for
    // overflow. Row padding is dropped: 3 pixels in a 16-byte row copy 12 bytes and skip 4.
    const size_t rowSize = width * 4;
    std::vector<uint8_t> pixels;
    ZVReservePixelBuffer(pixels, rowSize * height);
    for (size_t y = 0; y < height; ++y)
        pixels.insert(pixels.end(), bytes + y * bytesPerRow, bytes + y * bytesPerRow + rowSize);
    return pixels;
}

} // namespace

CGImageRef ZVImageCreate(size_t width, size_t height, CGColorSpaceRef space,
                         std::vector<uint8_t> pixels, bool opaque) {
    if (!fitsStorage(width, height, space, pixels.size())) return nullptr;
    return makeImage(width, height, space, std::move(pixels), opaque);
}

CGImageRef ZVImageCreate(size_t width, size_t height, CGColorSpaceRef space, ZVPixelFrame pixels,
                         bool opaque) {
    if (!fitsStorage(width, height, space, pixels.size())) return nullptr;
    return makeImage(width, height, space, std::move(pixels), opaque);
}

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         const void* data) {
    if (!data || bitsPerComponent != 8 || !isStorableModel(space)) return nullptr;
    const bool rgb = CGColorSpaceGetModel(space) == kCGColorSpaceModelRGB;
    const size_t pixelSize = rgb ? 4 : 2;
    // The stored size is checked here, before the buffers below are sized from width * height. The
    // caller's row length is checked separately in each branch, as its pixel size may differ from
    // the stored one.
    if (!sizeFits(width, height, pixelSize)) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> pixels;
    bool opaque = true;

    if (rgb) {
        ZVPixelLayout layout;
        if (bitsPerPixel != 32 || !ZVPixelLayoutFor(bitmapInfo, layout)) return nullptr;
        if (bytesPerRow < width * 4) return nullptr;
        // The fast path: the bytes are already in order, so whole rows are copied and then only
        // alpha and clamping are put right. Its result must match that of the loop below.
        if (isStoredOrder(layout)) {
            pixels = copyRows(bytes, width, height, bytesPerRow);
            opaque = normalizeStoredOrder(pixels, layout.hasAlpha);
            return makeImage(width, height, space, std::move(pixels), opaque);
        }
        pixels.resize(width * height * 4);
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* in = bytes + y * bytesPerRow;
            uint8_t* out = pixels.data() + y * width * 4;
            for (size_t x = 0; x < width; ++x, in += 4, out += 4) {
                // Skipped alpha counts as 255 whatever its byte holds, so such an image always
                // ends up opaque.
                const uint8_t a = layout.hasAlpha ? in[layout.alpha] : 255;
                uint8_t r = in[layout.red], g = in[layout.green], b = in[layout.blue];
                if (!layout.premultiplied) {
                    // Straight colour is scaled by its alpha: 200 under alpha 128 becomes 100.
                    r = ZVPremultiply(r, a);
                    g = ZVPremultiply(g, a);
                    b = ZVPremultiply(b, a);
                }
                // Premultiplied colour never exceeds its alpha.
                out[0] = std::min(r, a);
                out[1] = std::min(g, a);
                out[2] = std::min(b, a);
                out[3] = a;
                opaque = opaque && a == 255;
            }
        }
    } else {
        const CGBitmapInfo alpha = bitmapInfo & kCGBitmapAlphaInfoMask;
        // Grey input may carry nothing but alpha information; a byte-order or other flag makes the
        // call fail.
        if ((bitmapInfo & ~kCGBitmapAlphaInfoMask) != 0) return nullptr;
        const bool withAlphaByte = bitsPerPixel == 16;
        // 8 bits per pixel must come with no alpha, and 16 bits with alpha last, either
        // premultiplied, straight or skipped. Other pairings give null.
        if (bitsPerPixel == 8 ? alpha != kCGImageAlphaNone
                              : !(withAlphaByte && (alpha == kCGImageAlphaPremultipliedLast ||
                                                    alpha == kCGImageAlphaLast ||
                                                    alpha == kCGImageAlphaNoneSkipLast)))
            return nullptr;
        const size_t inSize = withAlphaByte ? 2 : 1;
        if (bytesPerRow < width * inSize) return nullptr;
        pixels.resize(width * height * 2);
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* in = bytes + y * bytesPerRow;
            uint8_t* out = pixels.data() + y * width * 2;
            for (size_t x = 0; x < width; ++x, in += inSize, out += 2) {
                // One-byte pixels have no in[1] to read, so withAlphaByte must be tested first;
                // they get 255, as do skipped alpha bytes.
                const uint8_t a = withAlphaByte && alpha != kCGImageAlphaNoneSkipLast ? in[1] : 255;
                uint8_t v = in[0];
                if (alpha == kCGImageAlphaLast) v = ZVPremultiply(v, a);
                out[0] = std::min(v, a);
                out[1] = a;
                opaque = opaque && a == 255;
            }
        }
    }
    return makeImage(width, height, space, std::move(pixels), opaque);
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context) {
    // The data is also null once ZVBitmapContextCreateImageTakingData has taken the buffer, so a
    // second call gives null.
    if (!context || !context->data) return nullptr;
    return CGImageCreate(context->width, context->height, 8, 32, context->bytesPerRow,
                         context->colorSpace, context->bitmapInfo, context->data);
}

CGImageRef ZVBitmapContextCreateImageTakingData(CGContextRef context) {
    ZVPixelLayout layout;
    // Taking the buffer needs all of these: the context owns it, its rows are packed, nobody else
    // holds the context, and the bytes are in stored order. Otherwise the pixels are copied and
    // the context keeps its buffer. A null context also goes that way and gives null.
    if (!context || !context->data || context->ownedData.empty() ||
        context->bytesPerRow != context->width * 4 || !context->hasOneReference() ||
        !ZVPixelLayoutFor(context->bitmapInfo, layout) || !isStoredOrder(layout))
        return CGBitmapContextCreateImage(context);
    std::vector<uint8_t> pixels = std::move(context->ownedData);
    context->ownedData.clear();
    // The old pointer would still reach the moved bytes, which now belong to an immutable image,
    // so it must not stay in the context.
    context->data = nullptr;
    const bool opaque = normalizeStoredOrder(pixels, layout.hasAlpha);
    return makeImage(context->width, context->height, context->colorSpace, std::move(pixels),
                     opaque);
}

CGImageRef CGImageRetain(CGImageRef image) {
    CFRetain(image);
    return image;
}

void CGImageRelease(CGImageRef image) {
    CFRelease(image);
}

size_t CGImageGetWidth(CGImageRef image) {
    return image ? image->width : 0;
}
size_t CGImageGetHeight(CGImageRef image) {
    return image ? image->height : 0;
}
size_t CGImageGetBitsPerComponent(CGImageRef image) {
    return image ? 8 : 0;
}
size_t CGImageGetBitsPerPixel(CGImageRef image) {
    return image ? image->pixelSize() * 8 : 0;
}
size_t CGImageGetBytesPerRow(CGImageRef image) {
    // Rows are packed, so a width of 10 gives 40 bytes for RGB and 20 for grey.
    return image ? image->pixelSize() * image->width : 0;
}
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image) {
    if (!image) return kCGImageAlphaNone;
    return image->opaque ? kCGImageAlphaNoneSkipLast : kCGImageAlphaPremultipliedLast;
}
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image) {
    // No byte-order flag is added, which stands for the default order.
    return CGImageGetAlphaInfo(image);
}
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image) {
    return image ? image->space : nullptr;
}
const uint8_t* ZVImageGetPixels(CGImageRef image) {
    return image ? image->pixels.get() : nullptr;
}

CGImageRef CGImageCreateCopyWithColorSpace(CGImageRef image, CGColorSpaceRef space) {
    if (!image || !space) return nullptr;
    // The same model means the same number of components, so the shared bytes keep their pixel
    // size under the new space.
    if (CGColorSpaceGetModel(space) != CGColorSpaceGetModel(image->space)) return nullptr;
    return new CGImage(image->width, image->height, space, image->pixels, image->opaque);
}

CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect) {
    if (!image) return nullptr;
    double x0 = rect.origin.x, y0 = rect.origin.y;
    double x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    // The far edges are tested too, because finite origin and size can add up to infinity.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return nullptr;
    // A negative size puts the edges in reverse: x 5 and width -2 become 3 to 5.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const double w = static_cast<double>(image->width), h = static_cast<double>(image->height);
    // Rounding outwards keeps partly covered pixels: x 1.2 and width 2.5 span 1.2 to 3.7, which
    // becomes columns 1 to 4, 3 pixels wide. Clipping to the image also keeps the conversions to
    // size_t below in range.
    x0 = std::max(std::floor(x0), 0.0);
    y0 = std::max(std::floor(y0), 0.0);
    x1 = std::min(std::ceil(x1), w);
    y1 = std::min(std::ceil(y1), h);
    // A rectangle wholly outside ends up reversed: 12 to 15 on a width of 10 becomes 12 to 10.
    if (!(x1 > x0) || !(y1 > y0)) return nullptr;
    const auto left = static_cast<size_t>(x0), top = static_cast<size_t>(y0);
    const auto width = static_cast<size_t>(x1) - left, height = static_cast<size_t>(y1) - top;
    const size_t pixelSize = image->pixelSize();
    std::vector<uint8_t> pixels(width * height * pixelSize);
    const uint8_t* source = image->pixels.get();
    bool opaque = true;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* in = source + ((top + y) * image->width + left) * pixelSize;
        uint8_t* out = pixels.data() + y * width * pixelSize;
        std::copy(in, in + width * pixelSize, out);
        // A crop of a translucent image may hold only opaque pixels, so the last byte of each
        // pixel is tested. An opaque source needs no scan.
        if (!image->opaque)
            for (size_t x = 0; x < width; ++x)
                opaque = opaque && out[x * pixelSize + pixelSize - 1] == 255;
    }
    return makeImage(width, height, image->space, std::move(pixels), image->opaque || opaque);
}

CGImageRef ZVImageCreateUpright(CGImageRef image, int orientation) {
    if (!image) return nullptr;
    // The retained original counts as a new reference, so the caller releases the result in every
    // case.
    if (orientation <= 1 || orientation > 8) return CGImageRetain(image);
    const size_t w = image->width, h = image->height, pixelSize = image->pixelSize();
    const bool swap = orientation >= 5;
    const size_t outW = swap ? h : w, outH = swap ? w : h;
    // Swapping the sides leaves the pixel count unchanged, so w * h fits both shapes.
    std::vector<uint8_t> pixels(w * h * pixelSize);
    const uint8_t* source = image->pixels.get();
    for (size_t y = 0; y < outH; ++y) {
        for (size_t x = 0; x < outW; ++x) {
            // The stored pixel shown at (x, y) of the upright image.
            size_t sx = 0, sy = 0;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                sy = y;
                break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4:
                sx = x;
                sy = h - 1 - y;
                break;
            case 5:
                sx = y;
                sy = x;
                break;
            case 6:
                // For a stored image 3 wide and 2 high, the output is 2 wide and 3 high. Its (0,
                // 0) comes from stored (0, 1) and its (1, 0) from (0, 0): the bottom-left corner
                // moves to the top left.
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            default:
                // The stored top-right pixel, (w - 1, 0), lands at the top left.
                sx = w - 1 - y;
                sy = x;
                break; // 8
            }
            // Source rows step by the stored width w, output rows by outW; they differ when the
            // sides are swapped.
            const uint8_t* in = source + (sy * w + sx) * pixelSize;
            std::copy(in, in + pixelSize, pixels.data() + (y * outW + x) * pixelSize);
        }
    }
    // Pixels only change places, so the opaque flag still holds.
    return makeImage(outW, outH, image->space, std::move(pixels), image->opaque);
}
