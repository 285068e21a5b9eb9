/*
 * Wraps Core Graphics images with a scale and an orientation, loads them from files or bytes, and
 * draws into a per-thread stack of bitmap contexts. Beginning a context pushes an entry; drawing,
 * filling and taking an image act on the top one; ending pops it, so begins and ends must pair up
 * on the same thread. Rectangles arrive in points and are turned into pixels with the entry's
 * scale before they reach the canvas.
 */
#include <ZVUIUtil/Platform/UIImage.h>

#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/CGContextDrawingInternal.h>
#include <ZVUIUtil/Platform/UIColor.h>
#include <ZVUIUtil/Platform/UIGraphicsInternal.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using zvgraphics::toPixels;
using zvgraphics::usableScale;

struct ImageContext {
    CFHolder<CGContext> canvas; // null when no canvas could be made
    CGFloat scale = 1;
};

// Contexts nest: ending an inner one makes the outer one current again. Being thread_local, a
// context begun on one thread is invisible to the others.
thread_local std::vector<ImageContext> tImageContexts;

// The pointer goes into the vector, so it must not be kept across a begin or an end, which can
// move or destroy the entry.
ImageContext* currentImageContext() {
    return tImageContexts.empty() ? nullptr : &tImageContexts.back();
}

// The image with every premultiplied byte scaled by `alpha` (0 < alpha < 1), rounded to nearest.
CGImageRef createFaded(CGImageRef image, double alpha) {
    const uint8_t* pixels = ZVImageGetPixels(image);
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    const size_t count = CGImageGetBytesPerRow(image) * height;
    // Colour and alpha bytes shrink by the same factor, so the pixels stay correctly
    // premultiplied. With alpha 0.5 a byte of 201 gives floor(100.5 + 0.5) = 101; as alpha is
    // below 1, no result exceeds 255.
    std::vector<uint8_t> faded(count);
    for (size_t i = 0; i < count; ++i)
        faded[i] = static_cast<uint8_t>(std::floor(pixels[i] * alpha + 0.5));
    return ZVImageCreate(width, height, CGImageGetColorSpace(image), std::move(faded), false);
}

} // namespace

// Values outside 1 to 8 count as upright, so 0 and 9 both give UIImageOrientationUp.
UIImageOrientation UIImageOrientationFromEXIF(int exifOrientation) {
    switch (exifOrientation) {
    case 2:
        return UIImageOrientationUpMirrored;
    case 3:
        return UIImageOrientationDown;
    case 4:
        return UIImageOrientationDownMirrored;
    case 5:
        return UIImageOrientationLeftMirrored;
    case 6:
        return UIImageOrientationRight;
    case 7:
        return UIImageOrientationRightMirrored;
    case 8:
        return UIImageOrientationLeft;
    default:
        return UIImageOrientationUp;
    }
}

// The inverse of UIImageOrientationFromEXIF for the values 1 to 8; drawInRect uses it to hand the
// orientation to the drawing code.
int UIImageOrientationToEXIF(UIImageOrientation orientation) {
    switch (orientation) {
    case UIImageOrientationUpMirrored:
        return 2;
    case UIImageOrientationDown:
        return 3;
    case UIImageOrientationDownMirrored:
        return 4;
    case UIImageOrientationLeftMirrored:
        return 5;
    case UIImageOrientationRight:
        return 6;
    case UIImageOrientationRightMirrored:
        return 7;
    case UIImageOrientationLeft:
        return 8;
    default:
        return 1;
    }
}

// An image without a CGImage; drawInRect draws nothing for it.
std::shared_ptr<UIImage> UIImage::make() {
    return std::make_shared<UIImage>(nullptr, 1.0, UIImageOrientationUp);
}

std::shared_ptr<UIImage> UIImage::imageWithCGImage(CGImageRef cgImage, CGFloat scale,
                                                   UIImageOrientation orientation) {
    if (!cgImage) return nullptr;
    return std::make_shared<UIImage>(cgImage, scale, orientation);
}

namespace {

// Status and messages are passed on whether or not decoding succeeded, while the image is set only
// when `decoded` tests true. The new UIImage retains the CGImage, so `decoded` may release its own
// reference on return.
UIImageLoadResult fromDecoded(ZVImageDecodeResult decoded) {
    UIImageLoadResult result;
    result.status = decoded.status;
    result.message = std::move(decoded.message);
    result.format = std::move(decoded.format);
    result.readMessage = std::move(decoded.readMessage);
    if (decoded)
        result.image = UIImage::imageWithCGImage(decoded.image.get(), 1.0,
                                                 UIImageOrientationFromEXIF(decoded.orientation));
    return result;
}

} // namespace

UIImageLoadResult UIImage::loadContentsOfFile(const std::string& path,
                                              const ZVImageDecodeOptions& options) {
    return fromDecoded(ZVImageDecodeFile(path, options));
}

UIImageLoadResult UIImage::loadData(const uint8_t* data, size_t length,
                                    const ZVImageDecodeOptions& options) {
    return fromDecoded(ZVImageDecodeData(data, length, options));
}

// Drops the status and messages; a caller that needs the reason for a failure must use
// loadContentsOfFile.
std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
    return loadContentsOfFile(path).image;
}

std::shared_ptr<UIImage> UIImage::imageWithData(const uint8_t* data, size_t length) {
    return loadData(data, length).image;
}

// Takes its own reference, balanced by the destructor; the caller keeps and must still release the
// one it passed. The scale goes through usableScale, so size() never divides by zero.
UIImage::UIImage(CGImageRef cgImage, CGFloat scale, UIImageOrientation orientation)
    : cgImage_(CGImageRetain(cgImage)), scale_(usableScale(scale)), orientation_(orientation) {}

UIImage::~UIImage() {
    CGImageRelease(cgImage_);
}

CGSize UIImage::size() const {
    auto width = static_cast<double>(CGImageGetWidth(cgImage_));
    auto height = static_cast<double>(CGImageGetHeight(cgImage_));
    switch (orientation_) {
    case UIImageOrientationLeft:
    case UIImageOrientationRight:
    case UIImageOrientationLeftMirrored:
    case UIImageOrientationRightMirrored:
        // These four orientations turn the image by a quarter, so the stored width is shown as the
        // height: 400 × 200 pixels, turned right at scale 2, measure 100 × 200 points.
        std::swap(width, height);
        break;
    default:
        break;
    }
    return CGSizeMake(width / scale_, height / scale_);
}

void UIImage::drawInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const {
    ImageContext* context = currentImageContext();
    // Blend modes other than normal draw nothing at all; they do not fall back to normal.
    if (blendMode != kCGBlendModeNormal || !context || !context->canvas || !cgImage_) return;
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(alpha > 0)) return;
    // Fading scales every byte alike, so the stored pixels are faded before they are turned.
    CFHolder<::CGImage> faded;
    // An alpha of 1 or more skips the copy and draws the stored image as it is.
    if (alpha < 1) faded.reset(createFaded(cgImage_, alpha));
    // The rectangle is scaled here, so at scale 2 (10, 5, 20, 20) is drawn at (20, 10, 40, 40).
    zvdrawing::drawImageOriented(context->canvas.get(), toPixels(rect, context->scale),
                                 faded ? faded.get() : cgImage_,
                                 UIImageOrientationToEXIF(orientation_));
}

// The colour goes to the canvas current at this moment; a context begun later does not receive it.
void UIColor::set() const {
    ImageContext* context = currentImageContext();
    if (!context || !context->canvas) return;
    // Null when the components do not fit the space; the previous fill colour then stays.
    CFHolder<const CGColor> color(zvgraphics::createFillColor(*this));
    if (color) CGContextSetFillColorWithColor(context->canvas.get(), color.get());
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale) {
    ImageContext entry;
    entry.scale = usableScale(scale);
    size_t width = 0, height = 0;
    // A size with no pixels or too many leaves the canvas null, which the drawing functions check
    // for.
    if (zvgraphics::canvasPixelSize(size, entry.scale, width, height)) {
        CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceRGB());
        // The images' own byte order, so that taking an image copies rows as they stand.
        const CGBitmapInfo info =
            (opaque ? kCGImageAlphaNoneSkipLast : kCGImageAlphaPremultipliedLast) |
            kCGBitmapByteOrder32Big;
        // Null data and zero bytes per row let Core Graphics allocate the pixels and choose the
        // row length.
        entry.canvas.reset(CGBitmapContextCreate(nullptr, width, height, 8, 0, space.get(), info));
    }
    // Pushed even without a canvas, so that the caller's matching end removes this entry and not
    // an outer context.
    tImageContexts.push_back(std::move(entry));
}

CGContextRef UIGraphicsGetCurrentContext() {
    ImageContext* context = currentImageContext();
    return context ? context->canvas.get() : nullptr;
}

// Leaves the context open, so drawing can go on and further images can be taken. The image carries
// the context's scale, so its size in points matches the canvas.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    ImageContext* context = currentImageContext();
    if (!context || !context->canvas) return nullptr;
    CFHolder<::CGImage> image(CGBitmapContextCreateImage(context->canvas.get()));
    return UIImage::imageWithCGImage(image.get(), context->scale);
}

void UIGraphicsEndImageContext() {
    // An end without a begin is ignored; pop_back on an empty vector would be undefined behaviour.
    if (!tImageContexts.empty()) tImageContexts.pop_back();
}

std::shared_ptr<UIImage> ZVGraphicsEndImageContextTakingImage() {
    if (tImageContexts.empty()) return nullptr;
    // The entry is moved out and popped before the canvas is tested, so the context ends even when
    // null is returned. The local keeps the canvas alive until the image has been made from it.
    const ImageContext context = std::move(tImageContexts.back());
    tImageContexts.pop_back();
    if (!context.canvas) return nullptr;
    CFHolder<::CGImage> image(ZVBitmapContextCreateImageTakingData(context.canvas.get()));
    return UIImage::imageWithCGImage(image.get(), context.scale);
}

// Fills with the canvas's present fill colour, which UIColor::set changes.
void UIRectFill(CGRect rect) {
    ImageContext* context = currentImageContext();
    if (!context || !context->canvas) return;
    CGContextFillRect(context->canvas.get(), toPixels(rect, context->scale));
}
