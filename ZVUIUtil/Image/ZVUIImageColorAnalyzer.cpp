/*
 * Draws an image into the small bitmap the colour engine takes and turns the engine's answer into
 * a record of interface colours. One builder draws an image as it stands, one draws its square
 * version from a recipe, and one does the same from rows still being decoded; each returns either
 * a context or the reason for having none. The functions returning a bare context pass ownership
 * on and drop that reason. Both square builders take their layout and band colour from
 * zvsquare::recipeFor, so these are decided in one place. The switch at the end is separate from
 * the analysis.
 */
#include <ZVUIUtil/Image/ZVUIImageColorAnalyzer.h>

#include <ZVUIUtil/Image/ZVSquareVersionInternal.h>
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/CGContextDrawingInternal.h>
#include <ZVUIUtil/Platform/UIGraphicsInternal.h>
#include <ZVUIUtil/Platform/ZVCanvasRecipeInternal.h>
#include <ZVUIUtil/Platform/ZVStreamedRowsInternal.h>
#include <ZVUIUtil/Utility/AnalyzedImageColors.h>
#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace {

// Atomic so that a read beside a toggle is not a data race; the toggle itself is a plain
// read-invert-store.
std::atomic<bool> sUseImageColorUtilitiesTempFile{false};

// Taken from the engine's own constant so that the bitmap and the size it accepts cannot drift
// apart; the row length and the drawing rectangle follow from it.
constexpr size_t kSide = ImageAnalyzer::kBitmapSide;
constexpr size_t kBytesPerRow = kSide * 4;
constexpr CGBitmapInfo kAnalysisBitmapInfo =
    kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little; // 0x2002
constexpr CGRect kAnalysisRect =
    CGRectMake(0, 0, static_cast<CGFloat>(kSide), static_cast<CGFloat>(kSide));

// The failure field defaults to none, so a result without a context has to name its reason; the
// context stays null, which makes the result test false.
ZVUIAnalysisBitmap failed(ZVUIAnalysisBitmapFailure failure) {
    ZVUIAnalysisBitmap bitmap;
    bitmap.failure = failure;
    return bitmap;
}

// A cleared analysis bitmap in `space`; CGBitmapContextCreate refuses none of its arguments, so
// null only for want of memory.
ZVUIAnalysisBitmap newAnalysisBitmap(CGColorSpaceRef space) {
    ZVUIAnalysisBitmap bitmap;
    bitmap.context.reset(
        CGBitmapContextCreate(nullptr, kSide, kSide, 8, kBytesPerRow, space, kAnalysisBitmapInfo));
    if (!bitmap.context) bitmap.failure = ZVUIAnalysisBitmapFailure::noMemory;
    return bitmap;
}

} // namespace

std::shared_ptr<ZVUIAnalyzedImageColors>
ZVUIImageColorAnalyzer::analyzeImage(const std::shared_ptr<UIImage>& image) {
    std::shared_ptr<ZVUIAnalyzedImageColors> record;
    // The record comes first, so that every later refusal still has something to fill with the
    // fallback. Only this allocation is caught here.
    try {
        record = ZVUIAnalyzedImageColors::make();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

    bool analysed = false;
    // The holder takes over the reference that createContextForImage hands out and releases the
    // bitmap when this block ends, whether or not the engine accepted it.
    if (CFHolder<CGContext> context{createContextForImage(image)}) {
        AnalyzedImageColors colors;
        if (AnalyzeImagePlease(context.get(), colors)) {
            // Colours are copied only after the engine reports success, so a record holds either
            // its complete answer or the complete fallback, never a mixture.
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
    // Releasing the holder hands the context to the caller; without this the temporary result
    // would free it on return. A failure comes out as plain null.
    return analysisBitmapForImage(image).context.release();
}

ZVUIAnalysisBitmap
ZVUIImageColorAnalyzer::analysisBitmapForImage(const std::shared_ptr<UIImage>& image) {
    if (!image || !image->CGImage()) return failed(ZVUIAnalysisBitmapFailure::noImage);
    CGImageRef source = image->CGImage();
    if (CGImageGetWidth(source) == 0 || CGImageGetHeight(source) == 0)
        return failed(ZVUIAnalysisBitmapFailure::noImage);

    CGColorSpaceRef sRGB = CGColorSpaceGetSRGB();
    if (!sRGB) return failed(ZVUIAnalysisBitmapFailure::noColorSpace);
    // The holder owns the re-tagged copy and must stay in scope until the draw, because the
    // pointer below only borrows it. When no copy can be made, the source is drawn in its own
    // colour space.
    const CFHolder<CGImage> retagged(CGImageCreateCopyWithColorSpace(source, sRGB));
    CGImageRef drawn = retagged ? retagged.get() : source;

    ZVUIAnalysisBitmap bitmap = newAnalysisBitmap(sRGB);
    // Without memory the draw is skipped and the result goes back with noMemory already set.
    if (bitmap) CGContextDrawImage(bitmap.context.get(), kAnalysisRect, drawn);
    return bitmap;
}

CGContextRef ZVUIImageColorAnalyzer::createContextForSquareVersionOfImage(
    const std::shared_ptr<UIImage>& image) {
    return analysisBitmapForSquareVersionOfImage(image).context.release();
}

ZVUIAnalysisBitmap ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfImage(
    const std::shared_ptr<UIImage>& image) {
    if (!image) return failed(ZVUIAnalysisBitmapFailure::noImage);
    // A square image needs no canvas, so the canvas limit below is not applied to it.
    if (zvsquare::isSquare(image)) return analysisBitmapForImage(image);
    const ZVCanvasRecipe recipe = zvsquare::recipeFor(image);
    // A non-square image has a side of at least one pixel: only the limit refuses its canvas.
    size_t width = 0, height = 0;
    // Only the verdict matters: the canvas itself is never made, so the width and height written
    // here are not used afterwards.
    if (!zvgraphics::canvasPixelSize(recipe.size, zvgraphics::usableScale(recipe.scale), width,
                                     height))
        return failed(ZVUIAnalysisBitmapFailure::tooLarge);

    CGColorSpaceRef sRGB = CGColorSpaceGetSRGB();
    if (!sRGB) return failed(ZVUIAnalysisBitmapFailure::noColorSpace);
    ZVUIAnalysisBitmap bitmap = newAnalysisBitmap(sRGB);
    if (bitmap) ZVCanvasRecipeDraw(recipe, bitmap.context.get(), kAnalysisRect);
    return bitmap;
}

ZVUIAnalysisBitmap
ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfRows(ZVImageRowSource& rows) {
    const size_t w = rows.width(), h = rows.height();
    if (w == 0 || h == 0) return failed(ZVUIAnalysisBitmapFailure::noImage);
    if (w == h) { // analysisBitmapForImage: re-tagged as sRGB where the colour model allows
        CGColorSpaceRef sRGB = CGColorSpaceGetSRGB();
        if (!sRGB) return failed(ZVUIAnalysisBitmapFailure::noColorSpace);
        // Stands in for the re-tagging of a whole image: rows of the same colour model as sRGB are
        // read as sRGB with their values kept, while others, such as grey, keep their own space.
        CGColorSpaceRef space =
            CGColorSpaceGetModel(rows.colorSpace()) == CGColorSpaceGetModel(sRGB)
                ? sRGB
                : rows.colorSpace();
        ZVUIAnalysisBitmap bitmap = newAnalysisBitmap(sRGB);
        if (!bitmap) return bitmap;
        zvdrawing::StreamedRows streamed(rows, false, space, sRGB);
        zvdrawing::DrawRows(zvdrawing::targetOf(bitmap.context.get()), kAnalysisRect, w, h,
                            streamed.source(), true, streamed.opaque())
            .paint(bitmap.context.get());
        return bitmap;
    }

    const CGSize size = CGSizeMake(static_cast<CGFloat>(w), static_cast<CGFloat>(h));
    const auto side = static_cast<CGFloat>(std::max(w, h));
    size_t width = 0, height = 0;
    // Rows of 640 x 480 ask for a 640 x 640 canvas at scale 1. The check comes before any row is
    // fetched for the probe, so an oversized image is refused without that work.
    if (!zvgraphics::canvasPixelSize(CGSizeMake(side, side), zvgraphics::usableScale(1), width,
                                     height))
        return failed(ZVUIAnalysisBitmapFailure::tooLarge);
    CGColorSpaceRef sRGB = CGColorSpaceGetSRGB();
    if (!sRGB) return failed(ZVUIAnalysisBitmapFailure::noColorSpace);
    ZVUIAnalysisBitmap bitmap = newAnalysisBitmap(sRGB);
    if (!bitmap) return bitmap;

    const CFHolder<CGColorSpace> deviceRGB(CGColorSpaceCreateDeviceRGB());
    zvdrawing::StreamedRows streamed(rows, true, rows.colorSpace(), deviceRGB.get());
    // The top-right pixel as the image of the frame decoder holds it, probed as that image is.
    const size_t pixelSize = rows.pixelSize();
    // Skips to the last pixel of the first row: with a width of 640 and 4 bytes per pixel the
    // offset is 639 x 4 = 2556. The subtraction cannot wrap, since a zero width has already been
    // refused.
    const uint8_t* topRight = streamed.storedRow(0) + (w - 1) * pixelSize;
    // The pixel's bytes are copied into a vector, so the one-pixel image does not depend on the
    // row's memory. Its last argument is true only when the pixel's last byte is 255.
    const CFHolder<CGImage> pixel(
        ZVImageCreate(1, 1, rows.colorSpace(), std::vector<uint8_t>(topRight, topRight + pixelSize),
                      topRight[pixelSize - 1] == 255));
    // The one-pixel image holds just the corner, so it is probed at (0, 0). This overload of
    // recipeFor leaves the recipe's image unset, which is why the rows are passed to the draw
    // separately. For 640 x 480 the picture sits 80 points down, with bands above and below.
    const ZVCanvasRecipe recipe = zvsquare::recipeFor(
        size, 1, zvsquare::colorAtPixel(UIImage::imageWithCGImage(pixel.get()), 0, 0));
    ZVCanvasRecipeDraw(recipe, streamed, bitmap.context.get(), kAnalysisRect);
    return bitmap;
}

bool ToggleImageColorUtilitiesTempFileCommand() {
    // The load and the store are separate steps: two toggles that both read false would both store
    // true and count as one, hence the rule of toggling from one thread at a time. Relaxed order
    // is enough because the flag publishes no other data.
    const bool value = sUseImageColorUtilitiesTempFile.load(std::memory_order_relaxed);
    sUseImageColorUtilitiesTempFile.store(!value, std::memory_order_relaxed);
    return true;
}

bool GetToggleImageColorUtilitiesTempFileState() {
    return sUseImageColorUtilitiesTempFile.load(std::memory_order_relaxed);
}
