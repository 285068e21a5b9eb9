#include <ZVUIUtil/Image/ZVUIImageColorAnalyzer.h>

#include <ZVUIUtil/Image/ZVSquareVersionInternal.h>
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/ZVCanvasRecipeInternal.h>
#include <ZVUIUtil/Utility/AnalyzedImageColors.h>
#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <atomic>
#include <new>

namespace {

// Atomic so that a read beside a toggle is not a data race; the toggle itself is a plain
// read-invert-store.
std::atomic<bool> sUseImageColorUtilitiesTempFile{false};

constexpr size_t kSide = ImageAnalyzer::kBitmapSide;
constexpr size_t kBytesPerRow = kSide * 4;
constexpr CGBitmapInfo kAnalysisBitmapInfo =
    kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little; // 0x2002

} // namespace

std::shared_ptr<ZVUIAnalyzedImageColors>
ZVUIImageColorAnalyzer::analyzeImage(const std::shared_ptr<UIImage>& image) {
    std::shared_ptr<ZVUIAnalyzedImageColors> record;
    try {
        record = ZVUIAnalyzedImageColors::make();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

    bool analysed = false;
    if (CFHolder<CGContext> context{createContextForImage(image)}) {
        AnalyzedImageColors colors;
        if (AnalyzeImagePlease(context.get(), colors)) {
            record->setBackgroundColor(colorFromTRColor(colors.backgroundColor));
            record->setTextPrimaryColor(colorFromTRColor(colors.textPrimaryColor));
            record->setTextSecondaryColor(colorFromTRColor(colors.textSecondaryColor));
            record->setIsBackgroundLight(colors.isBackgroundLight);
            analysed = true;
        }
    }
    if (analysed) return record;

    record->setBackgroundColor(UIColor::whiteColor());
    record->setTextPrimaryColor(UIColor::blackColor());
    record->setTextSecondaryColor(UIColor::darkGrayColor());
    record->setIsBackgroundLight(true);
    return record;
}

std::shared_ptr<UIColor> ZVUIImageColorAnalyzer::colorFromTRColor(TRColor color) {
    return UIColor::colorWithRed(color.red, color.green, color.blue, color.alpha);
}

CGContextRef ZVUIImageColorAnalyzer::createContextForImage(const std::shared_ptr<UIImage>& image) {
    if (!image || !image->CGImage()) return nullptr;
    CGImageRef source = image->CGImage();
    if (CGImageGetWidth(source) == 0 || CGImageGetHeight(source) == 0) return nullptr;

    CGColorSpaceRef sRGB = CGColorSpaceGetSRGB();
    CFHolder<CGImage> retagged;
    if (sRGB) retagged.reset(CGImageCreateCopyWithColorSpace(source, sRGB));
    CGImageRef drawn = retagged ? retagged.get() : source;

    CGContextRef context =
        CGBitmapContextCreate(nullptr, kSide, kSide, 8, kBytesPerRow, sRGB, kAnalysisBitmapInfo);
    if (context)
        CGContextDrawImage(
            context, CGRectMake(0, 0, static_cast<CGFloat>(kSide), static_cast<CGFloat>(kSide)),
            drawn);
    return context;
}

CGContextRef ZVUIImageColorAnalyzer::createContextForSquareVersionOfImage(
    const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    if (zvsquare::isSquare(image)) return createContextForImage(image);
    const ZVCanvasRecipe recipe = zvsquare::recipeFor(image);
    CFHolder<CGContext> context(CGBitmapContextCreate(nullptr, kSide, kSide, 8, kBytesPerRow,
                                                      CGColorSpaceGetSRGB(), kAnalysisBitmapInfo));
    if (!context || !ZVCanvasRecipeDraw(
                        recipe, context.get(),
                        CGRectMake(0, 0, static_cast<CGFloat>(kSide), static_cast<CGFloat>(kSide))))
        return nullptr;
    return context.release();
}

bool ToggleImageColorUtilitiesTempFileCommand() {
    const bool value = sUseImageColorUtilitiesTempFile.load(std::memory_order_relaxed);
    sUseImageColorUtilitiesTempFile.store(!value, std::memory_order_relaxed);
    return true;
}

bool GetToggleImageColorUtilitiesTempFileState() {
    return sUseImageColorUtilitiesTempFile.load(std::memory_order_relaxed);
}
