/*
 * Converts points to pixels for image contexts, sizes their canvases and builds fill colours.
 */
#include <ZVUIUtil/Platform/UIGraphicsInternal.h>
#include <ZVUIUtil/Platform/UIImage.h>

#include <algorithm>
#include <cmath>

CGFloat zvgraphics::usableScale(CGFloat scale) {
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

double zvgraphics::snapped(double v) {
    const double r = std::round(v);
    // The max makes the tolerance absolute near zero, where a relative one would vanish.
    return std::abs(v - r) <= 1e-9 * std::max(1.0, std::abs(r)) ? r : v;
}

CGRect zvgraphics::toPixels(CGRect rect, CGFloat scale) {
    return CGRectMake(snapped(rect.origin.x * scale), snapped(rect.origin.y * scale),
                      snapped(rect.size.width * scale), snapped(rect.size.height * scale));
}

bool zvgraphics::canvasPixelSize(CGSize size, CGFloat scale, size_t& width, size_t& height) {
    // Part pixels round up: 10.2 points at scale 2 give 21 pixels. Snapping comes first, or a
    // product of 100.00000000001 would become 101.
    const double w = std::ceil(snapped(size.width * scale));
    const double h = std::ceil(snapped(size.height * scale));
    // The comparisons also refuse NaN.
    if (!(w >= 1 && h >= 1 && w * h <= static_cast<double>(kUIGraphicsMaxImageContextPixels)))
        return false;
    width = static_cast<size_t>(w);
    height = static_cast<size_t>(h);
    return true;
}

CGColorRef zvgraphics::createFillColor(const UIColor& color) {
    const std::vector<double>& components = color.components();
    // The extra one is alpha, so RGB needs four values. CGColorCreate gets a bare pointer and
    // cannot check the length itself.
    if (components.size() != CGColorSpaceGetNumberOfComponents(color.colorSpace()) + 1)
        return nullptr;
    return CGColorCreate(color.colorSpace(), components.data());
}
