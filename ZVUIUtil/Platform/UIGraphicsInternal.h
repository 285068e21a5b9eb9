#pragma once

#include <ZVUIUtil/Platform/CGColor.h>
#include <ZVUIUtil/Platform/CGGeometry.h>
#include <ZVUIUtil/Platform/UIColor.h>

#include <cstddef>

// Points to pixels, and fill colours, in image contexts.
namespace zvgraphics {

// A scale that is not positive and finite counts as 1.
CGFloat usableScale(CGFloat scale);

// A coordinate within a relative 1e-9 of a whole number is that number, so that a size in points
// taken back to pixels (pixels / scale × scale) lands on its pixels.
double snapped(double v);

CGRect toPixels(CGRect rect, CGFloat scale);

// The canvas of an image context of `size` points at a usable `scale`: its pixel width and
// height, or false when it has no pixel or more than kUIGraphicsMaxImageContextPixels.
bool canvasPixelSize(CGSize size, CGFloat scale, size_t& width, size_t& height);

// The Core Graphics colour that UIColor::set makes the fill colour, owned by the caller; null when
// the colour's components do not fit its space.
[[nodiscard]] CGColorRef createFillColor(const UIColor& color);

} // namespace zvgraphics
