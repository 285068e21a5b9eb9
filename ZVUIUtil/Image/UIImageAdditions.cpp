/*
 * Gives images a square version and analysed colours, each kept on the image after the first
 * request. The darkness test asks for the colours, the colours ask for the square version, and
 * that is computed only when the image is not square and none is attached.
 */
#include <ZVUIUtil/Image/UIImageAdditions.h>

#include <ZVUIUtil/Image/ZVSquareVersionInternal.h>
#include <ZVUIUtil/Platform/ZVRuntimeUtil.h>

const std::string_view kZVImageSquareVersion = "kZVImageSquareVersion";
const std::string_view kZVImageAnalyzedImageColors = "kZVImageAnalyzedImageColors";

namespace ZVUIAdditions {

std::shared_ptr<NSAttributedString> zv_attributedString(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    auto attachment = NSTextAttachment::make();
    attachment->setImage(image);
    return NSAttributedString::attributedStringWithAttachment(attachment);
}

bool zv_isSquare(const std::shared_ptr<UIImage>& image) {
    return zvsquare::isSquare(image);
}

bool zv_isDark(const std::shared_ptr<UIImage>& image) {
    const auto colors = zv_analyzeColors(image);
    return colors && !colors->isBackgroundLight();
}

std::shared_ptr<UIImage> zv_squareImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    if (zv_isSquare(image)) return image;
    // A missing value and one of another type both fail the cast, so either leads to a fresh
    // computation.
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
    // The analysis stretches its input to a square bitmap, so squaring first keeps the
    // proportions. As a side effect this attaches the square version to a non-square image.
    const auto square = zv_squareImage(image);
    auto colors = ZVUIImageColorAnalyzer::analyzeImage(square);
    ZVRuntimeUtil::associateValue(colors, kZVImageAnalyzedImageColors, image.get());
    // Sharing the record lets a later request on the square version find it without a second
    // analysis. For a square image both pointers are the same, and the attachment above is enough.
    if (square && square != image)
        ZVRuntimeUtil::associateValue(colors, kZVImageAnalyzedImageColors, square.get());
    return colors;
}

std::shared_ptr<UIImage> zv_computeSquareImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    if (zv_isSquare(image)) return image;
    return ZVCanvasRecipeCreateImage(zvsquare::recipeFor(image));
}

uint64_t zv_colorAtPixelX(const std::shared_ptr<UIImage>& image, uint64_t x, uint64_t y) {
    return zvsquare::colorAtPixel(image, x, y);
}

} // namespace ZVUIAdditions
