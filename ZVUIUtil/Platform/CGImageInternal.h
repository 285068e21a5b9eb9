#pragma once

#include <ZVUIUtil/Platform/CFTypeInternal.h>
#include <ZVUIUtil/Platform/CGImage.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct CGImage : CFTypeObject {
    CGImage(size_t width, size_t height, CGColorSpaceRef space,
            std::shared_ptr<const std::vector<uint8_t>> pixels, bool opaque)
        : width(width), height(height), space(CGColorSpaceRetain(space)), pixels(std::move(pixels)),
          opaque(opaque) {}
    ~CGImage() override { CGColorSpaceRelease(space); }

    // Bytes of one pixel: colour components plus alpha.
    size_t pixelSize() const { return CGColorSpaceGetNumberOfComponents(space) + 1; }

    const size_t width;
    const size_t height;
    const CGColorSpaceRef space; // retained
    const std::shared_ptr<const std::vector<uint8_t>> pixels;
    const bool opaque;
};
