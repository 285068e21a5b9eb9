#pragma once

#include <ZVUIUtil/Platform/CGContext.h>
#include <ZVUIUtil/Platform/CGGeometry.h>
#include <ZVUIUtil/Platform/CGImage.h>
#include <ZVUIUtil/Platform/ImageIO.h>
#include <ZVUIUtil/Platform/NSObject.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// How the stored pixels are turned to show the image upright.
enum UIImageOrientation : int {
    UIImageOrientationUp = 0,            // EXIF 1: as stored
    UIImageOrientationDown = 1,          // EXIF 3: rotated 180°
    UIImageOrientationLeft = 2,          // EXIF 8: needs 90° anticlockwise
    UIImageOrientationRight = 3,         // EXIF 6: needs 90° clockwise
    UIImageOrientationUpMirrored = 4,    // EXIF 2: mirrored left to right
    UIImageOrientationDownMirrored = 5,  // EXIF 4: mirrored top to bottom
    UIImageOrientationLeftMirrored = 6,  // EXIF 5: transposed
    UIImageOrientationRightMirrored = 7, // EXIF 7: transversed
};

// The orientation of an EXIF orientation value; values outside 1..8 give Up.
ZVUIUTIL_EXPORT UIImageOrientation UIImageOrientationFromEXIF(int exifOrientation);
// The EXIF orientation value 1..8 of an orientation; an unknown value gives 1.
ZVUIUTIL_EXPORT int UIImageOrientationToEXIF(UIImageOrientation orientation);

enum CGBlendMode : int {
    kCGBlendModeNormal = 0, // source over
};

class UIImage;

// A decoded image, or why there is none.
struct UIImageLoadResult {
    ZVImageDecodeStatus status = ZVImageDecodeStatus::ok;
    std::string message;            // empty on success, else the decoder's reason
    std::shared_ptr<UIImage> image; // null unless status is ok
    std::string format;             // "png", "jpeg", "webp", "gif" or "avif" once known
    std::string readMessage;        // ZVImageDecodeResult's: why the file was not read

    explicit operator bool() const { return status == ZVImageDecodeStatus::ok; }
};

// An immutable interface image: a Core Graphics image with a scale (pixels per point) and an
// orientation. `size` is in points with the orientation applied. An image made with `make` has no
// Core Graphics image and size 0 × 0. Safe to share between threads.
class ZVUIUTIL_EXPORT UIImage : public NSObject {
public:
    // An empty image: no Core Graphics image, size 0 × 0, scale 1.
    static std::shared_ptr<UIImage> make();
    // The image `cgImage` (retained) shown with `scale` and `orientation`; null for a null image.
    // A scale that is not positive and finite counts as 1.
    static std::shared_ptr<UIImage>
    imageWithCGImage(CGImageRef cgImage, CGFloat scale = 1,
                     UIImageOrientation orientation = UIImageOrientationUp);

    // Decoding through ImageIO at scale 1 (ZVImageDecodeFile, ZVImageDecodeData); the file's EXIF
    // orientation becomes the image's.
    static UIImageLoadResult loadContentsOfFile(const std::string& path,
                                                const ZVImageDecodeOptions& options = {});
    static UIImageLoadResult loadData(const uint8_t* data, size_t length,
                                      const ZVImageDecodeOptions& options = {});
    // As above, null on any failure.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    static std::shared_ptr<UIImage> imageWithData(const uint8_t* data, size_t length);

    UIImage(CGImageRef cgImage, CGFloat scale, UIImageOrientation orientation);
    ~UIImage() override;

    // The stored image (owned by this image), or null.
    CGImageRef CGImage() const { return cgImage_; }
    CGFloat scale() const { return scale_; }
    UIImageOrientation imageOrientation() const { return orientation_; }
    // Pixel width and height divided by the scale, exchanged for the orientations that turn the
    // image by a quarter (Left, Right and their mirrored forms).
    CGSize size() const;

    // Draws the whole image upright into `rect` (points) of the current image context, resampled
    // to the rectangle, its pixels placed at the context's scale. Only the normal blend mode
    // draws; `alpha` (clamped to 0..1) scales the image's opacity. Nothing happens without a
    // current image context.
    void drawInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const;

private:
    CGImageRef cgImage_; // retained
    CGFloat scale_;
    UIImageOrientation orientation_;
};

// Image contexts: offscreen canvases on a stack private to the calling thread.
//
// A context of `size` points at `scale` has ceil(size × scale) pixels on each axis (a fraction of
// a pixel becomes a whole pixel, partly covered by drawing that ends inside it); a scale of 0 (or
// any scale that is not positive and finite) means 1, there being no screen. The canvas is device
// RGB, 8 bits per component. An opaque context has no alpha channel: it starts opaque black, and
// drawing composites over it; its images are opaque. Another context starts transparent black
// and keeps premultiplied alpha. A size that gives no pixel, or more than
// kUIGraphicsMaxImageContextPixels, or a buffer that cannot be had, pushes a context without a
// canvas: drawing does nothing and its image is null, yet it still needs its End. Points become
// pixels by multiplying with the scale, the origin at the top left; a product within a relative
// 1e-9 of a whole number is taken as that number.
inline constexpr uint64_t kUIGraphicsMaxImageContextPixels = 1ull << 28;

ZVUIUTIL_EXPORT void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque,
                                                            CGFloat scale);
// The canvas of the current image context (owned by it), or null.
ZVUIUTIL_EXPORT CGContextRef UIGraphicsGetCurrentContext();
// A new image of the current canvas at the context's scale, orientation up; null without one.
ZVUIUTIL_EXPORT std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
// Pops the current image context; nothing without one.
ZVUIUTIL_EXPORT void UIGraphicsEndImageContext();
// Pops the current image context and gives the image UIGraphicsGetImageFromCurrentImageContext
// would have given just before, its canvas's pixels taken over rather than copied when nothing
// else holds the canvas. Null without a context or canvas (a context is still popped).
ZVUIUTIL_EXPORT std::shared_ptr<UIImage> ZVGraphicsEndImageContextTakingImage();
// Fills `rect` (points) of the current image context with the current colour (set by
// UIColor::set; opaque black before), source over.
ZVUIUTIL_EXPORT void UIRectFill(CGRect rect);
