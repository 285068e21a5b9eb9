#pragma once

#include <ZVUIUtil/Image/ZVUIImageColorAnalyzer.h>
#include <ZVUIUtil/Platform/NSAttributedString.h>
#include <ZVUIUtil/Platform/UIImage.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstdint>
#include <memory>
#include <string_view>

// Keys of the values attached to images (ZVRuntimeUtil): the square version of a non-square
// image, and the analysed colours of an image and of its square version.
extern ZVUIUTIL_EXPORT const std::string_view kZVImageSquareVersion; // "kZVImageSquareVersion"
extern ZVUIUTIL_EXPORT const std::string_view
    kZVImageAnalyzedImageColors; // "kZVImageAnalyzedImageColors"

// Extensions of UIImage. The square version and the analysed colours are computed once and kept
// on the image itself, so they live as long as it does. No lock is taken: two threads asking at
// once may both compute, each gets a complete result, and the later attachment stays. A null
// image answers null, false or 0.
namespace ZVUIAdditions {

// One attachment character showing the image (bounds not set, no font, no colour).
ZVUIUTIL_EXPORT std::shared_ptr<NSAttributedString>
zv_attributedString(const std::shared_ptr<UIImage>& image);

// Whether the size in points has exactly equal sides (0 × 0 is square).
ZVUIUTIL_EXPORT bool zv_isSquare(const std::shared_ptr<UIImage>& image);
// Whether the analysed background is dark (not isBackgroundLight of zv_analyzeColors).
ZVUIUTIL_EXPORT bool zv_isDark(const std::shared_ptr<UIImage>& image);

// The image itself when square; else the square version attached under kZVImageSquareVersion,
// made with zv_computeSquareImage and attached on first use.
ZVUIUTIL_EXPORT std::shared_ptr<UIImage> zv_squareImage(const std::shared_ptr<UIImage>& image);

// The record attached under kZVImageAnalyzedImageColors; else the facade's analysis of the
// square version, attached to the image and to its square version. A fallback record is kept
// like any other.
ZVUIUTIL_EXPORT std::shared_ptr<ZVUIAnalyzedImageColors>
zv_analyzeColors(const std::shared_ptr<UIImage>& image);

// The image itself when square; else a new image of side max(width, height) points at the
// image's scale: the image at its natural size in the centre, on an opaque canvas filled with
// the probed colour of its top-right point (zv_colorAtPixelX(w - 1, 0), w - 1 truncated, 0 when
// negative; the premultiplied channels used as the colour as they stand). Nothing is attached.
ZVUIUTIL_EXPORT std::shared_ptr<UIImage>
zv_computeSquareImage(const std::shared_ptr<UIImage>& image);

// The pixel at (x, y) points of the stored bitmap (x × scale, y × scale in pixels from its
// top-left corner; the orientation is not applied), drawn into device RGB: bits 24-31 alpha,
// 16-23 red, 8-15 green, 0-7 blue, premultiplied, upper 32 bits zero. 2^64 - 1 when the point
// lies outside the bitmap or the image has no bitmap.
ZVUIUTIL_EXPORT uint64_t zv_colorAtPixelX(const std::shared_ptr<UIImage>& image, uint64_t x,
                                          uint64_t y);

} // namespace ZVUIAdditions
