/*
 * Puts a bitmap context on a zeroed buffer and writes pixels straight into that buffer, without
 * going through drawing calls.
 */
#include "support/AnalysisBitmap.h"

AnalysisBitmap::AnalysisBitmap(CGBitmapInfo info, size_t width, size_t height)
    : info_(info), width_(width), height_(height), bytesPerRow_(width * 4),
      bytes_(height * width * 4, 0) {
    CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceRGB());
    context_.reset(
        CGBitmapContextCreate(bytes_.data(), width, height, 8, bytesPerRow_, space.get(), info));
    // The buffer starts with alpha 0; this makes it opaque black.
    fill(0, 0, 0);
}

void AnalysisBitmap::set(size_t column, size_t row, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t* p = pixel(column, row);
    // 0x2002 & 0x3000 is 0x2000, so blue goes first; 0x4002 & 0x3000 is 0.
    if (info_ & 0x3000) {
        p[0] = blue, p[1] = green, p[2] = red, p[3] = 0xFF;
    } else {
        p[0] = 0xFF, p[1] = red, p[2] = green, p[3] = blue;
    }
}

void AnalysisBitmap::fill(uint8_t red, uint8_t green, uint8_t blue) {
    for (size_t row = 0; row < height_; ++row)
        for (size_t column = 0; column < width_; ++column)
            set(column, row, red, green, blue);
}
