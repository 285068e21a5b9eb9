#pragma once

#include <ZVUIUtil/Platform/CGContext.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

// Makes a bitmap context of width × height pixels, 8 bits per component, on `data` (rows
// `bytesPerRow` apart, not owned) or, when `data` is null, on a zero-filled buffer of its own.
// Pixel formats: RGB colour spaces with alpha premultiplied first or last, or none and skipped, in
// the default, 32-bit little-endian or 32-bit big-endian byte order. `bytesPerRow` 0 means width
// × 4. Null for a null or non-RGB space, another format, an empty size, rows too short for the
// width, or a buffer that cannot be had.
[[nodiscard]] ZVUIUTIL_EXPORT CGContextRef
CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                      size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);

// The values given at creation (the buffer valid while the context lives); null or 0 for null.
ZVUIUTIL_EXPORT void* CGBitmapContextGetData(CGContextRef context);
ZVUIUTIL_EXPORT size_t CGBitmapContextGetWidth(CGContextRef context);
ZVUIUTIL_EXPORT size_t CGBitmapContextGetHeight(CGContextRef context);
ZVUIUTIL_EXPORT size_t CGBitmapContextGetBitsPerComponent(CGContextRef context);
ZVUIUTIL_EXPORT size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
ZVUIUTIL_EXPORT CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context);
ZVUIUTIL_EXPORT CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef context);

// A new image holding a copy of the context's pixels and its space; null for null.
[[nodiscard]] ZVUIUTIL_EXPORT CGImageRef CGBitmapContextCreateImage(CGContextRef context);

// The image CGBitmapContextCreateImage gives, made without a copy when the context's own buffer
// can become the image's: the buffer is the context's (not the caller's), its rows are packed, its
// format is premultiplied alpha last or skipped alpha last in 32-bit big-endian order (the images'
// order), and the caller holds the only reference to the context. The context is then left
// without a buffer: its data is null and drawing into it does nothing. Otherwise a copy, the
// context untouched. Null for null.
[[nodiscard]] ZVUIUTIL_EXPORT CGImageRef ZVBitmapContextCreateImageTakingData(CGContextRef context);
