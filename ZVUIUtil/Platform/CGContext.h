#pragma once

#include <ZVUIUtil/Platform/CFType.h>
#include <ZVUIUtil/Platform/CGBitmapInfo.h>
#include <ZVUIUtil/Platform/CGColor.h>
#include <ZVUIUtil/Platform/CGColorSpace.h>
#include <ZVUIUtil/Platform/CGGeometry.h>
#include <ZVUIUtil/Platform/CGImage.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstddef>

// A drawing destination. Only bitmap contexts exist: 8 bits per component, four bytes per pixel,
// on the caller's buffer (not owned) or on one the context makes zero-filled and owns. A context
// is used by one thread at a time.
//
// Coordinates are in pixels with the origin at the top-left corner of the bitmap and y growing
// downwards: storage row 0 is the top edge, and the rectangle (0, 0, width, height) covers the
// whole bitmap. Drawing composites source-over in premultiplied alpha, colour-matched into the
// context's space, rounded to the nearest 8-bit value; pixels partly covered by a rectangle's edge
// take the covered fraction.
struct CGContext;
using CGContextRef = CGContext*;

ZVUIUTIL_EXPORT CGContextRef CGContextRetain(CGContextRef context);
// Gives back one reference; null is ignored.
ZVUIUTIL_EXPORT void CGContextRelease(CGContextRef context);

// Sets the colour of later fills (retained; null means opaque black).
ZVUIUTIL_EXPORT void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef color);

// Fills `rect` with the fill colour, matched into the context's space, premultiplied and
// composited source-over. A component c with alpha a lands on round(255 × c × a) over transparent
// black (components and alpha clamped to 0..1 first), so n/255 lands on exactly n.
ZVUIUTIL_EXPORT void CGContextFillRect(CGContextRef context, CGRect rect);

// Draws the whole image resampled into `rect` (aspect not kept), source-over in premultiplied
// alpha, colour-matched into the context's space (no matching when the spaces are CFEqual).
// Resampling, each axis on its own:
//   1. shrinking (fewer destination than source pixels) or equal size: area average, each
//      destination pixel the mean of the source area it covers, partial source pixels weighted by
//      the covered fraction;
//   2. enlarging: bilinear interpolation at the destination pixel centre, edge pixels repeated.
// An image drawn at its own size on whole-pixel coordinates copies its pixels exactly (bit for bit
// when the spaces are equal and the destination is transparent or the image opaque).
ZVUIUTIL_EXPORT void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
