#pragma once

#include <ZVUIUtil/Platform/CGBitmapContext.h>

#include <cstdint>
#include <vector>

// A 22 x 22 bitmap context on a buffer of its own, 88 bytes per row, written pixel by pixel in
// the byte order its bitmap info names (0x2002: blue, green, red, alpha; 0x4002: alpha, red,
// green, blue). Alpha is 0xFF.
class AnalysisBitmap {
public:
    explicit AnalysisBitmap(CGBitmapInfo info = 0x2002, size_t width = 22, size_t height = 22);

    // Bitmap coordinates, frame included.
    void set(size_t column, size_t row, uint8_t red, uint8_t green, uint8_t blue);
    // Every pixel, frame included.
    void fill(uint8_t red, uint8_t green, uint8_t blue);
    // Grid coordinates: the interior pixel (column + 1, row + 1).
    void setGrid(uint32_t column, uint32_t row, uint8_t red, uint8_t green, uint8_t blue) {
        set(column + 1, row + 1, red, green, blue);
    }
    // Pixel bytes in storage order.
    uint8_t* pixel(size_t column, size_t row) { return &bytes_[row * bytesPerRow_ + column * 4]; }

    CGContext* context() const { return context_.get(); }
    CGBitmapInfo info() const { return info_; }

private:
    CGBitmapInfo info_;
    size_t width_;
    size_t height_;
    size_t bytesPerRow_;
    std::vector<uint8_t> bytes_;
    CFHolder<CGContext> context_;
};

// A small deterministic generator for test bitmaps.
class TestRandom {
public:
    explicit TestRandom(uint32_t seed) : state_(seed) {}
    uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    uint8_t byte() { return static_cast<uint8_t>(next()); }

private:
    uint32_t state_;
};
