#pragma once

#include <ZVUIUtil/Platform/CFTypeInternal.h>
#include <ZVUIUtil/Platform/CGImage.h>
#include <ZVUIUtil/Platform/ZVPixelFrame.h>

#include <cstddef>
#include <cstdint>
#include <memory>

struct CGImage : CFTypeObject {
    CGImage(size_t width, size_t height, CGColorSpaceRef space,
            std::shared_ptr<const uint8_t> pixels, bool opaque)
        : width(width), height(height), space(CGColorSpaceRetain(space)), pixels(std::move(pixels)),
          opaque(opaque) {}
    ~CGImage() override { CGColorSpaceRelease(space); }

    // Bytes of one pixel: colour components plus alpha.
    size_t pixelSize() const { return CGColorSpaceGetNumberOfComponents(space) + 1; }

    const size_t width;
    const size_t height;
    const CGColorSpaceRef space; // retained
    // Owned with their storage (a vector, or a decoder's frame), shared by re-tagged copies.
    const std::shared_ptr<const uint8_t> pixels;
    const bool opaque;
};

// As ZVImageCreate, the image owning a decoder's frame (which returns to its thread's spare when
// the last image sharing it goes).
[[nodiscard]] CGImageRef ZVImageCreate(size_t width, size_t height, CGColorSpaceRef space,
                                       ZVPixelFrame pixels, bool opaque);
