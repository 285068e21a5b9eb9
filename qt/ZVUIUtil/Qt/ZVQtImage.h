#pragma once

#include <QImage>

#include <memory>

class UIImage;

namespace ZVQt {

// A QImage as a library image (scale 1, orientation up), null for a null image. The library
// stores 8 bits per component, alpha premultiplied, so each format is carried as a PNG of the
// same pixels decodes:
//   1. 8-bit formats with alpha premultiplied (ARGB32_Premultiplied, RGBA8888_Premultiplied,
//      ...) keep their premultiplied bytes; the other 8-bit, packed, indexed and monochrome
//      formats are expanded to straight RGBA 8888 by Qt and premultiplied as the PNG decoder does.
//   2. Formats of more than 8 bits (the 10-bit, 16-bit and floating-point ones) go through Qt's
//      RGBA 64 (floating point clamped to 0..1) and are reduced to 8 bits with libpng's rounding
//      of 16-bit PNGs, (v × 255 + 32895) >> 16, so they give what a 16-bit PNG of them gives:
//      the detail below 8 bits is not carried.
//   3. Grayscale8 and Grayscale16 become a grey image (16 bits reduced as in 2).
//   4. A valid colorSpace() is carried as the image's ICC profile (QImage applies none itself).
std::shared_ptr<UIImage> imageFromQImage(const QImage& image);

// A library image as a QImage of its stored bytes: RGBA8888_Premultiplied, RGBX8888 (opaque) or
// Grayscale8 (opaque grey), turned upright for the image's orientation, an RGB image's profile
// (device RGB's being sRGB) as the colour space; a null QImage for a null image or one without
// pixels.
QImage toQImage(const std::shared_ptr<UIImage>& image);

} // namespace ZVQt
