#pragma once

#include <ZVUIUtil/Platform/CFType.h>
#include <ZVUIUtil/Platform/CGBitmapInfo.h>
#include <ZVUIUtil/Platform/CGColorSpace.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// A drawing destination. Only bitmap contexts exist: 8 bits per component, four bytes per pixel,
// on the caller's buffer (not owned) or on one the context makes zero-filled and owns. A context
// is used by one thread at a time.
struct CGContext : CFTypeObject {
    CGContext() = default;
    ~CGContext() override { CGColorSpaceRelease(colorSpace); }

    uint8_t* data = nullptr;
    std::unique_ptr<uint8_t[]> ownedData;
    size_t width = 0;
    size_t height = 0;
    size_t bitsPerComponent = 0;
    size_t bytesPerRow = 0;
    CGColorSpaceRef colorSpace = nullptr; // retained
    CGBitmapInfo bitmapInfo = 0;
};

using CGContextRef = CGContext*;

CGContextRef CGContextRetain(CGContextRef context);
// Gives back one reference; null is ignored.
void CGContextRelease(CGContextRef context);
