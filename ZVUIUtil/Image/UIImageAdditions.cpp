#include <ZVUIUtil/Image/UIImageAdditions.h>

#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/ZVRuntimeUtil.h>

#include <limits>

const std::string_view kZVImageSquareVersion = "kZVImageSquareVersion";
const std::string_view kZVImageAnalyzedImageColors = "kZVImageAnalyzedImageColors";

namespace {

// Ends the image context it began, also when an exception passes.
class ImageContextScope {
public:
    ImageContextScope(CGSize size, bool opaque, CGFloat scale) {
        UIGraphicsBeginImageContextWithOptions(size, opaque, scale);
    }
    ~ImageContextScope() { UIGraphicsEndImageContext(); }
    ImageContextScope(const ImageContextScope&) = delete;
    ImageContextScope& operator=(const ImageContextScope&) = delete;
};

double unpackChannel(uint64_t packed, unsigned shift) {
    return static_cast<double>(static_cast<float>((packed >> shift) & 0xFF) / 255.0f);
}

} // namespace

namespace ZVUIAdditions {

std::shared_ptr<NSAttributedString> zv_attributedString(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    auto attachment = NSTextAttachment::make();
    attachment->setImage(image);
    return NSAttributedString::attributedStringWithAttachment(attachment);
}

bool zv_isSquare(const std::shared_ptr<UIImage>& image) {
    if (!image) return false;
    const CGSize size = image->size();
    return size.width == size.height;
}

bool zv_isDark(const std::shared_ptr<UIImage>& image) {
    const auto colors = zv_analyzeColors(image);
    return colors && !colors->isBackgroundLight();
}

std::shared_ptr<UIImage> zv_squareImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    if (zv_isSquare(image)) return image;
    if (auto square = std::dynamic_pointer_cast<UIImage>(
            ZVRuntimeUtil::associatedValueForKey(kZVImageSquareVersion, image.get())))
        return square;
    auto square = zv_computeSquareImage(image);
    ZVRuntimeUtil::associateValue(square, kZVImageSquareVersion, image.get());
    return square;
}

std::shared_ptr<ZVUIAnalyzedImageColors> zv_analyzeColors(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    if (auto colors = std::dynamic_pointer_cast<ZVUIAnalyzedImageColors>(
            ZVRuntimeUtil::associatedValueForKey(kZVImageAnalyzedImageColors, image.get())))
        return colors;
    const auto square = zv_squareImage(image);
    auto colors = ZVUIImageColorAnalyzer::analyzeImage(square);
    ZVRuntimeUtil::associateValue(colors, kZVImageAnalyzedImageColors, image.get());
    if (square && square != image)
        ZVRuntimeUtil::associateValue(colors, kZVImageAnalyzedImageColors, square.get());
    return colors;
}

std::shared_ptr<UIImage> zv_computeSquareImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    if (zv_isSquare(image)) return image;
    const CGSize size = image->size();
    const CGFloat w = size.width, h = size.height;
    const CGFloat side = w < h ? h : w;

    // The top-right point; a width below 1 point probes column 0, one beyond the integers fails.
    const double right = w - 1;
    uint64_t x = 0;
    if (right >= 0x1p64)
        x = std::numeric_limits<uint64_t>::max();
    else if (right > 0)
        x = static_cast<uint64_t>(right);
    const uint64_t packed = zv_colorAtPixelX(image, x, 0);
    const auto fill = UIColor::colorWithRed(unpackChannel(packed, 16), unpackChannel(packed, 8),
                                            unpackChannel(packed, 0), unpackChannel(packed, 24));

    ImageContextScope scope(CGSizeMake(side, side), true, image->scale());
    const CGRect canvas = CGRectMake(0, 0, side, side);
    fill->set();
    UIRectFill(canvas);
    image->drawInRect(
        CGRectMake(CGRectGetMidX(canvas) - w * 0.5, CGRectGetMidY(canvas) - h * 0.5, w, h),
        kCGBlendModeNormal, 1.0);
    return UIGraphicsGetImageFromCurrentImageContext();
}

uint64_t zv_colorAtPixelX(const std::shared_ptr<UIImage>& image, uint64_t x, uint64_t y) {
    if (!image) return 0;
    const CGFloat s = image->scale();
    CFHolder<CGImage> pixel(CGImageCreateWithImageInRect(
        image->CGImage(),
        CGRectMake(static_cast<double>(x) * s, static_cast<double>(y) * s, 1, 1)));
    if (!pixel) return std::numeric_limits<uint64_t>::max();

    uint8_t bytes[4] = {0, 0, 0, 0};
    CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceRGB());
    CFHolder<CGContext> context(CGBitmapContextCreate(
        bytes, 1, 1, 8, 4, space.get(), kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big));
    if (context) CGContextDrawImage(context.get(), CGRectMake(0, 0, 1, 1), pixel.get());
    space.reset();
    context.reset();
    pixel.reset();
    return (static_cast<uint64_t>(bytes[0]) << 24) | (static_cast<uint64_t>(bytes[1]) << 16) |
           (static_cast<uint64_t>(bytes[2]) << 8) | static_cast<uint64_t>(bytes[3]);
}

} // namespace ZVUIAdditions
