#pragma once

#include <ZVUIUtil/Platform/CGBitmapInfo.h>
#include <ZVUIUtil/Platform/CGColorSpace.h>
#include <ZVUIUtil/Platform/CGGeometry.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// An immutable bitmap image. Storage: 8 bits per component, the colour components of its space
// (grey, or red, green, blue) followed by one alpha byte, alpha premultiplied, rows packed
// (bytes per row = width × pixel size). Row 0 is the top edge of the artwork and column 0 its left
// edge. Opaque images report kCGImageAlphaNoneSkipLast and hold 255 in every alpha byte; others
// report kCGImageAlphaPremultipliedLast. CMYK images are not stored: decoders convert them to RGB.
// Pixels may be shared between images (a re-tagged copy shares them). Safe to share between
// threads.
struct CGImage;
using CGImageRef = CGImage*;

// An image from premultiplied pixels in the storage layout above (`pixels` must hold exactly
// width × height × (components + 1) bytes, alpha never below a colour component when `opaque` is
// false). `space` must be grey or RGB. Null for an empty size, a wrong buffer length, or another
// space.
[[nodiscard]] ZVUIUTIL_EXPORT CGImageRef ZVImageCreate(size_t width, size_t height,
                                                       CGColorSpaceRef space,
                                                       std::vector<uint8_t> pixels, bool opaque);

// An image from a caller's buffer, copied: 8 bits per component and either an RGB space with
// 32 bits per pixel in any bitmap-context format (alpha premultiplied, straight or skipped, first
// or last, default, 32-bit little- or big-endian order), or a grey space with 8 bits per pixel (no
// alpha) or 16 (grey then alpha, premultiplied or straight, or skipped). Straight alpha is
// premultiplied on the way in (rounded to nearest). Null for anything else.
[[nodiscard]] ZVUIUTIL_EXPORT CGImageRef CGImageCreate(size_t width, size_t height,
                                                       size_t bitsPerComponent, size_t bitsPerPixel,
                                                       size_t bytesPerRow, CGColorSpaceRef space,
                                                       CGBitmapInfo bitmapInfo, const void* data);

ZVUIUTIL_EXPORT CGImageRef CGImageRetain(CGImageRef image);
ZVUIUTIL_EXPORT void CGImageRelease(CGImageRef image);

// Size in pixels, layout and space (owned by the image); 0 or null for null.
ZVUIUTIL_EXPORT size_t CGImageGetWidth(CGImageRef image);
ZVUIUTIL_EXPORT size_t CGImageGetHeight(CGImageRef image);
ZVUIUTIL_EXPORT size_t CGImageGetBitsPerComponent(CGImageRef image);
ZVUIUTIL_EXPORT size_t CGImageGetBitsPerPixel(CGImageRef image);
ZVUIUTIL_EXPORT size_t CGImageGetBytesPerRow(CGImageRef image);
ZVUIUTIL_EXPORT CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
ZVUIUTIL_EXPORT CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
ZVUIUTIL_EXPORT CGColorSpaceRef CGImageGetColorSpace(CGImageRef image);
// The stored pixels (valid while the image lives); null for null.
ZVUIUTIL_EXPORT const uint8_t* ZVImageGetPixels(CGImageRef image);

// A copy tagged with `space`, sharing the same pixel values (no colour matching). Null for a null
// image or space, or a space of another colour model.
[[nodiscard]] ZVUIUTIL_EXPORT CGImageRef CGImageCreateCopyWithColorSpace(CGImageRef image,
                                                                         CGColorSpaceRef space);

// The pixels of `rect` (pixel coordinates, origin at the top-left corner), a copy. The rectangle is
// standardised, widened to whole pixels and clipped to the image; null when nothing of the image
// is left, for a null image, or for a non-finite rectangle.
[[nodiscard]] ZVUIUTIL_EXPORT CGImageRef CGImageCreateWithImageInRect(CGImageRef image,
                                                                      CGRect rect);

// The image turned upright for an EXIF orientation 1..8 (1 upright, 2 mirrored, 3 rotated 180°,
// 4 flipped, 5 transposed, 6 needs 90° clockwise, 7 transversed, 8 needs 90° anticlockwise);
// orientations 5 to 8 swap width and height. Orientation 1 and values outside 1..8 give the image
// itself, retained. Null for null.
[[nodiscard]] ZVUIUTIL_EXPORT CGImageRef ZVImageCreateUpright(CGImageRef image, int orientation);
