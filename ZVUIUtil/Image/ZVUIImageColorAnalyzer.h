#pragma once

#include <ZVUIUtil/Platform/CGContext.h>
#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/Platform/UIColor.h>
#include <ZVUIUtil/Platform/UIImage.h>
#include <ZVUIUtil/Platform/ZVImageRowSource.h>
#include <ZVUIUtil/Utility/TRColor.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <memory>

// The colours chosen for an image: a background and two text colours as interface colours, and
// whether the background is light. A plain record: it checks and derives nothing. Not safe to
// change from two threads at once.
class ZVUIUTIL_EXPORT ZVUIAnalyzedImageColors : public NSObject {
public:
    static std::shared_ptr<ZVUIAnalyzedImageColors> make() {
        return std::make_shared<ZVUIAnalyzedImageColors>();
    }

    const std::shared_ptr<UIColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::shared_ptr<UIColor> color) { backgroundColor_ = std::move(color); }
    const std::shared_ptr<UIColor>& textPrimaryColor() const { return textPrimaryColor_; }
    void setTextPrimaryColor(std::shared_ptr<UIColor> color) {
        textPrimaryColor_ = std::move(color);
    }
    const std::shared_ptr<UIColor>& textSecondaryColor() const { return textSecondaryColor_; }
    void setTextSecondaryColor(std::shared_ptr<UIColor> color) {
        textSecondaryColor_ = std::move(color);
    }
    bool isBackgroundLight() const { return isBackgroundLight_; }
    void setIsBackgroundLight(bool light) { isBackgroundLight_ = light; }

private:
    std::shared_ptr<UIColor> backgroundColor_;
    std::shared_ptr<UIColor> textPrimaryColor_;
    std::shared_ptr<UIColor> textSecondaryColor_;
    bool isBackgroundLight_ = false;
};

// Why ZVUIImageColorAnalyzer made no analysis bitmap.
enum class ZVUIAnalysisBitmapFailure {
    none,         // the bitmap was made
    noImage,      // a null or empty image, or one without a Core Graphics image
    tooLarge,     // the square version has more than kUIGraphicsMaxImageContextPixels pixels
    noColorSpace, // CGColorSpaceGetSRGB gives no space
    noMemory,     // the bitmap's memory cannot be had
};

// An analysis bitmap, which it owns, or why there is none.
struct ZVUIAnalysisBitmap {
    CFHolder<CGContext> context; // null unless failure is none
    ZVUIAnalysisBitmapFailure failure = ZVUIAnalysisBitmapFailure::none;

    explicit operator bool() const { return static_cast<bool>(context); }
};

// The door from interface images to the analysis engine. Keeps no state; safe from any thread.
//
// analyzeImage:
// 1. createContextForImage draws the image into a 22 x 22 bitmap, the only size the engine takes:
//    8 bits per component, 88 bytes per row, premultiplied alpha first, 32-bit little-endian
//    (bytes blue, green, red, alpha), in the sRGB space of CGColorSpaceGetSRGB. The image is first
//    re-tagged as sRGB (pixel values kept, no colour matching); an image of another colour model
//    (grey) cannot be re-tagged and is colour-matched by the draw. The whole image is stretched to
//    the bitmap (aspect not kept; callers square it first), its orientation not applied, over
//    transparent black, so transparent parts reach the engine as black.
// 2. AnalyzeImagePlease chooses the colours; the background, the two text colours and the
//    light-background flag reach the record.
// 3. With no image, no pixels, an empty image, no sRGB space or a refusing engine the record is
//    the fallback: white background, black and dark grey text (the named greys 1, 0 and 1/3),
//    light background.
class ZVUIUTIL_EXPORT ZVUIImageColorAnalyzer : public NSObject {
public:
    ZVUIImageColorAnalyzer() = delete;

    // A new record with every property set; null only when the record cannot be allocated.
    // Only std::bad_alloc from the engine's growing lists may escape.
    static std::shared_ptr<ZVUIAnalyzedImageColors>
    analyzeImage(const std::shared_ptr<UIImage>& image);
    // colorWithRed of the four components unchanged: no clamping, no rounding, no matching.
    static std::shared_ptr<UIColor> colorFromTRColor(TRColor color);
    // The analysis bitmap holding the image, released by the caller with CGContextRelease; null
    // for a null or empty image, no Core Graphics image, or no sRGB space.
    [[nodiscard]] static CGContextRef createContextForImage(const std::shared_ptr<UIImage>& image);
    // createContextForImage's bitmap, or why there is none: noImage, noColorSpace or noMemory.
    static ZVUIAnalysisBitmap analysisBitmapForImage(const std::shared_ptr<UIImage>& image);
    // The analysis bitmap of the image's square version: byte for byte what createContextForImage
    // gives for ZVUIAdditions::zv_computeSquareImage(image), drawn a canvas row at a time from
    // the image and the band colour probed at its top-right point, so that the square canvas
    // (side² pixels) is never made. Null where that pair gives null: a null or empty image, no
    // sRGB space, or a square version larger than kUIGraphicsMaxImageContextPixels. A square
    // image is drawn as it stands. Nothing is attached to the image; zv_squareImage and
    // zv_analyzeColors keep their attached values.
    [[nodiscard]] static CGContextRef
    createContextForSquareVersionOfImage(const std::shared_ptr<UIImage>& image);
    // createContextForSquareVersionOfImage's bitmap, or why there is none: noImage, tooLarge (the
    // limit is checked first), noColorSpace or noMemory.
    static ZVUIAnalysisBitmap
    analysisBitmapForSquareVersionOfImage(const std::shared_ptr<UIImage>& image);
    // analysisBitmapForSquareVersionOfImage of the image the frame decoder makes of the rows'
    // data (scale 1, the rows' orientation), made from the rows as they are decoded, so that the
    // image is never held: the same bytes and the same failures (tooLarge, noColorSpace or
    // noMemory; noImage for no rows). The band colour is that of the last pixel of the first row,
    // converted as colorAtPixel converts it. Reads the rows it needs; the caller finishes the
    // source (ZVImageRowSource::finish) to learn whether the data held up.
    static ZVUIAnalysisBitmap analysisBitmapForSquareVersionOfRows(ZVImageRowSource& rows);
};

// A process-wide switch that nothing else reads: the toggle inverts it and returns true. Toggle
// from one thread at a time; reading is safe from any thread.
ZVUIUTIL_EXPORT bool ToggleImageColorUtilitiesTempFileCommand();
ZVUIUTIL_EXPORT bool GetToggleImageColorUtilitiesTempFileState();
