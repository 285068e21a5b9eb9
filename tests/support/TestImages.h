#pragma once

#include <ZVUIUtil/Platform/CGColorSpace.h>
#include <ZVUIUtil/Platform/UIImage.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// Images made pixel by pixel, for the tests of the image facade and its extensions.
namespace zvtest {

using Pixel = std::array<uint8_t, 4>; // premultiplied red, green, blue, alpha

struct ImageOptions {
    CGFloat scale = 1;
    UIImageOrientation orientation = UIImageOrientationUp;
    CGColorSpaceRef space = nullptr; // device RGB when null
};

// A width × height image (8 bits per component, RGBA) whose pixel (x, y) is pixel(x, y); opaque
// when every pixel is.
std::shared_ptr<UIImage> makeImage(size_t width, size_t height,
                                   const std::function<Pixel(size_t, size_t)>& pixel,
                                   const ImageOptions& options = {});

} // namespace zvtest
