#pragma once

#include <ZVUIUtil/Platform/CFTypeInternal.h>
#include <ZVUIUtil/Platform/CGContext.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct CGContext : CFTypeObject {
    CGContext() = default;
    ~CGContext() override {
        CGColorRelease(fillColor);
        CGColorSpaceRelease(colorSpace);
    }

    uint8_t* data = nullptr;
    std::vector<uint8_t> ownedData; // empty when the buffer is the caller's
    size_t width = 0;
    size_t height = 0;
    size_t bitsPerComponent = 0;
    size_t bytesPerRow = 0;
    CGColorSpaceRef colorSpace = nullptr; // retained
    CGBitmapInfo bitmapInfo = 0;
    CGColorRef fillColor = nullptr; // retained; null fills opaque black
};
