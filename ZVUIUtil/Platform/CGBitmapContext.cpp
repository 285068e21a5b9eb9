/*
 * Creates bitmap contexts and reports the values they were made with. Creation first rejects
 * unsupported spaces, formats and sizes, then picks the pixel storage, and only then fills in the
 * remaining fields. The accessors read those fields back and answer a null context with null or 0.
 * The colour space comes back without an extra reference, so it stays owned by the context.
 */
#include <ZVUIUtil/Platform/CGBitmapContext.h>

#include <ZVUIUtil/Platform/CGContextInternal.h>
#include <ZVUIUtil/Platform/ZVPixelBuffer.h>

#include <limits>
#include <new>

namespace {

// Accepts only the listed alpha and byte order values, with no bits outside the two masks. For
// example, 0x2002 splits into alpha 2 (premultiplied first) and order 0x2000 (32-bit
// little-endian) and passes, while 0x2004 fails because its alpha is not premultiplied.
bool isSupportedFormat(CGBitmapInfo info) {
    const CGBitmapInfo alpha = info & kCGBitmapAlphaInfoMask;
    const CGBitmapInfo order = info & kCGBitmapByteOrderMask;
    if ((info & ~(kCGBitmapAlphaInfoMask | kCGBitmapByteOrderMask)) != 0) return false;
    const bool alphaOK = alpha == kCGImageAlphaPremultipliedFirst ||
                         alpha == kCGImageAlphaPremultipliedLast ||
                         alpha == kCGImageAlphaNoneSkipFirst || alpha == kCGImageAlphaNoneSkipLast;
    const bool orderOK = order == kCGBitmapByteOrderDefault ||
                         order == kCGBitmapByteOrder32Little || order == kCGBitmapByteOrder32Big;
    return alphaOK && orderOK;
}

} // namespace

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space,
                                   CGBitmapInfo bitmapInfo) {
    if (!space || CGColorSpaceGetModel(space) != kCGColorSpaceModelRGB) return nullptr;
    if (bitsPerComponent != 8 || !isSupportedFormat(bitmapInfo)) return nullptr;
    if (width == 0 || height == 0) return nullptr;
    constexpr size_t maxSize = std::numeric_limits<size_t>::max();
    // Guards the multiplication by 4 below against wrapping around.
    if (width > maxSize / 4) return nullptr;
    if (bytesPerRow == 0) bytesPerRow = width * 4;
    // A width of 10 needs at least 40 bytes per row, so 39 is refused. The division cannot be by
    // zero, as bytesPerRow is at least 4 here, and it keeps height * bytesPerRow within size_t.
    if (bytesPerRow < width * 4 || height > maxSize / bytesPerRow) return nullptr;

    auto* context = new (std::nothrow) CGContext;
    if (!context) return nullptr;
    if (data) {
        context->data = static_cast<uint8_t*>(data);
    } else {
        try {
            ZVReservePixelBuffer(context->ownedData, height * bytesPerRow);
            context->ownedData.resize(height * bytesPerRow);
        } catch (const std::bad_alloc&) {
            // No reference has been handed out yet, so the context is deleted directly instead of
            // released.
            delete context;
            return nullptr;
        }
        context->data = context->ownedData.data();
    }
    context->width = width;
    context->height = height;
    context->bitsPerComponent = bitsPerComponent;
    context->bytesPerRow = bytesPerRow;
    // Retained after the last failure exit, so no earlier return has to give the reference back.
    context->colorSpace = CGColorSpaceRetain(space);
    context->bitmapInfo = bitmapInfo;
    return context;
}

CGContextRef CGContextRetain(CGContextRef context) {
    CFRetain(context);
    return context;
}

void CGContextRelease(CGContextRef context) {
    CFRelease(context);
}

void* CGBitmapContextGetData(CGContextRef context) {
    return context ? context->data : nullptr;
}
size_t CGBitmapContextGetWidth(CGContextRef context) {
    return context ? context->width : 0;
}
size_t CGBitmapContextGetHeight(CGContextRef context) {
    return context ? context->height : 0;
}
size_t CGBitmapContextGetBitsPerComponent(CGContextRef context) {
    return context ? context->bitsPerComponent : 0;
}
size_t CGBitmapContextGetBytesPerRow(CGContextRef context) {
    return context ? context->bytesPerRow : 0;
}
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context) {
    return context ? context->bitmapInfo : 0;
}
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef context) {
    return context ? context->colorSpace : nullptr;
}
