#pragma once

#include <ZVUIUtil/Platform/CGImage.h>

#include <cstdint>
#include <vector>

namespace zvtest {

// A copy of an image's stored pixels (empty for null).
inline std::vector<uint8_t> storedPixels(CGImageRef image) {
    const uint8_t* pixels = ZVImageGetPixels(image);
    if (!pixels) return {};
    return {pixels, pixels + CGImageGetBytesPerRow(image) * CGImageGetHeight(image)};
}

// Whether the image reports itself opaque.
inline bool isOpaque(CGImageRef image) {
    return CGImageGetAlphaInfo(image) == kCGImageAlphaNoneSkipLast;
}

} // namespace zvtest
