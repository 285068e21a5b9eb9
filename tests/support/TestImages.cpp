/*
 * Turns a per-pixel callback into a UIImage: it fills a row-major RGBA buffer, wraps the buffer in
 * a CGImage and hands scale and orientation on to the UIImage.
 */
#include "TestImages.h"

#include <ZVUIUtil/Platform/CGImage.h>

#include <vector>

namespace zvtest {

std::shared_ptr<UIImage> makeImage(size_t width, size_t height,
                                   const std::function<Pixel(size_t, size_t)>& pixel,
                                   const ImageOptions& options) {
    CFHolder<CGColorSpace> rgb(CGColorSpaceCreateDeviceRGB());
    std::vector<uint8_t> bytes;
    bool opaque = true;
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            const Pixel p = pixel(x, y);
            bytes.insert(bytes.end(), p.begin(), p.end());
            // One pixel with alpha below 255, say 254, clears this for good, and the image is then
            // made as not opaque.
            opaque = opaque && p[3] == 255;
        }
    CFHolder<CGImage> cg(ZVImageCreate(width, height, options.space ? options.space : rgb.get(),
                                       std::move(bytes), opaque));
    return UIImage::imageWithCGImage(cg.get(), options.scale, options.orientation);
}

} // namespace zvtest
