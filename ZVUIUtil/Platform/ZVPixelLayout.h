#pragma once

#include <ZVUIUtil/Platform/CGBitmapInfo.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Where the channels of a four-byte RGB pixel lie in memory for a bitmap info.
struct ZVPixelLayout {
    size_t red = 0;
    size_t green = 1;
    size_t blue = 2;
    size_t alpha = 3;
    bool hasAlpha = true;      // false: the alpha byte is skipped (the pixel is opaque)
    bool premultiplied = true; // false: straight alpha
};

// The layout of a 32-bit RGB pixel format; false for another format.
inline bool ZVPixelLayoutFor(CGBitmapInfo info, ZVPixelLayout& layout) {
    if ((info & ~(kCGBitmapAlphaInfoMask | kCGBitmapByteOrderMask)) != 0) return false;
    const CGBitmapInfo alpha = info & kCGBitmapAlphaInfoMask;
    const CGBitmapInfo order = info & kCGBitmapByteOrderMask;
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Little &&
        order != kCGBitmapByteOrder32Big)
        return false;
    bool alphaFirst = false;
    switch (alpha) {
    case kCGImageAlphaPremultipliedFirst:
    case kCGImageAlphaFirst:
    case kCGImageAlphaNoneSkipFirst:
        alphaFirst = true;
        break;
    case kCGImageAlphaPremultipliedLast:
    case kCGImageAlphaLast:
    case kCGImageAlphaNoneSkipLast:
        break;
    default:
        return false;
    }
    layout.hasAlpha = alpha != kCGImageAlphaNoneSkipFirst && alpha != kCGImageAlphaNoneSkipLast;
    layout.premultiplied = alpha != kCGImageAlphaFirst && alpha != kCGImageAlphaLast;
    // Logical order from the most significant byte of the 32-bit word.
    size_t a = alphaFirst ? 0 : 3, r = alphaFirst ? 1 : 0, g = alphaFirst ? 2 : 1,
           b = alphaFirst ? 3 : 2;
    if (order == kCGBitmapByteOrder32Little) {
        a = 3 - a;
        r = 3 - r;
        g = 3 - g;
        b = 3 - b;
    }
    layout.red = r;
    layout.green = g;
    layout.blue = b;
    layout.alpha = a;
    return true;
}

// x / 255 × alpha rounded to nearest, for x and alpha in 0..255.
inline uint8_t ZVPremultiply(uint8_t value, uint8_t alpha) {
    return static_cast<uint8_t>((value * alpha + 127) / 255);
}

// The fourth byte of each of `count` 4-byte pixels set to 255 (the alpha of the stored order),
// two pixels a word.
inline void ZVSetFourthBytesOpaque(uint8_t* pixels, size_t count) {
    constexpr uint8_t maskBytes[8] = {0, 0, 0, 255, 0, 0, 0, 255};
    uint64_t mask = 0;
    std::memcpy(&mask, maskBytes, 8);
    size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        uint64_t word = 0;
        std::memcpy(&word, pixels + i * 4, 8);
        word |= mask;
        std::memcpy(pixels + i * 4, &word, 8);
    }
    if (i < count) pixels[i * 4 + 3] = 255;
}
