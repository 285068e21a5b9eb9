#include <ZVUIUtil/Platform/ZVCanvasRecipeInternal.h>

#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/CGContextDrawingInternal.h>
#include <ZVUIUtil/Platform/CGContextInternal.h>
#include <ZVUIUtil/Platform/UIGraphicsInternal.h>
#include <ZVUIUtil/Platform/ZVPixelLayout.h>
#include <ZVUIUtil/Platform/ZVStreamedRowsInternal.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

// Ends the image context it began, also when an exception passes.
class ImageContextScope {
public:
    ImageContextScope(CGSize size, bool opaque, CGFloat scale) {
        UIGraphicsBeginImageContextWithOptions(size, opaque, scale);
    }
    ~ImageContextScope() {
        if (!ended_) UIGraphicsEndImageContext();
    }
    // Ends the context, taking its canvas as the image.
    std::shared_ptr<UIImage> endTakingImage() {
        ended_ = true;
        return ZVGraphicsEndImageContextTakingImage();
    }
    ImageContextScope(const ImageContextScope&) = delete;
    ImageContextScope& operator=(const ImageContextScope&) = delete;

private:
    bool ended_ = false;
};

} // namespace

std::shared_ptr<UIImage> ZVCanvasRecipeCreateImage(const ZVCanvasRecipe& recipe) {
    ImageContextScope scope(recipe.size, true, recipe.scale);
    if (recipe.fill) recipe.fill->set();
    UIRectFill(recipe.fillRect);
    if (recipe.image) recipe.image->drawInRect(recipe.imageRect, kCGBlendModeNormal, 1.0);
    return scope.endTakingImage();
}

namespace {

// The image a canvas is drawn with: its size, its rows in the canvas's form (device RGB) and
// whether it is opaque.
struct CanvasImage {
    size_t width = 0;
    size_t height = 0;
    zvdrawing::RowSource rows;
    bool opaque = false;
};

bool drawCanvas(const ZVCanvasRecipe& recipe, const CanvasImage* source, CGColorSpaceRef deviceRGB,
                CGContextRef context, CGRect rect) {
    const CGFloat scale = zvgraphics::usableScale(recipe.scale);
    size_t width = 0, height = 0;
    if (!zvgraphics::canvasPixelSize(recipe.size, scale, width, height)) return false;
    if (!context || !context->data) return true;

    // The canvas as UIGraphicsBeginImageContextWithOptions makes an opaque one.
    const zvdrawing::Target canvas{width, height,
                                   kCGImageAlphaNoneSkipLast | kCGBitmapByteOrder32Big, deviceRGB};
    const CFHolder<const CGColor> fillColor(recipe.fill ? zvgraphics::createFillColor(*recipe.fill)
                                                        : nullptr);
    const zvdrawing::FillRows fill(canvas, fillColor.get(),
                                   zvgraphics::toPixels(recipe.fillRect, scale), true);
    std::optional<zvdrawing::DrawRows> image;
    if (source)
        image.emplace(canvas, zvgraphics::toPixels(recipe.imageRect, scale), source->width,
                      source->height, source->rows, true, source->opaque);
    // Canvas row y: cleared as the canvas starts, filled, the image drawn over it. The canvas has
    // no alpha: drawing writes 255 to the alpha byte of every pixel it touches and reads none, so
    // that setting them all first gives what the image of the canvas has. The rows the fill
    // covers wholly start alike; a row the image copies whole is the image's row.
    std::vector<uint8_t> background;
    const auto canvasRow = [&](size_t y, uint8_t* row) -> const uint8_t* {
        if (image)
            if (const uint8_t* copied = image->rowCopied(y, width, row)) return copied;
        const bool wholly = fill.coversRowWholly(y);
        if (wholly && !background.empty()) {
            std::memcpy(row, background.data(), background.size());
        } else {
            std::memset(row, 0, width * 4);
            ZVSetFourthBytesOpaque(row, width);
            fill.paintRow(y, row);
            if (wholly) background.assign(row, row + width * 4);
        }
        if (image) image->paintRow(y, row);
        return row;
    };
    zvdrawing::DrawRows(zvdrawing::targetOf(context), rect, width, height, canvasRow, true)
        .paint(context);
    return true;
}

} // namespace

bool ZVCanvasRecipeDraw(const ZVCanvasRecipe& recipe, CGContextRef context, CGRect rect) {
    const CFHolder<CGColorSpace> deviceRGB(CGColorSpaceCreateDeviceRGB());
    if (!recipe.image || !recipe.image->CGImage())
        return drawCanvas(recipe, nullptr, deviceRGB.get(), context, rect);
    zvdrawing::ImageRows rows(recipe.image->CGImage(),
                              UIImageOrientationToEXIF(recipe.image->imageOrientation()),
                              deviceRGB.get());
    const CanvasImage image{rows.width(), rows.height(), rows.source(), rows.opaque()};
    return drawCanvas(recipe, &image, deviceRGB.get(), context, rect);
}

bool ZVCanvasRecipeDraw(const ZVCanvasRecipe& recipe, zvdrawing::StreamedRows& rows,
                        CGContextRef context, CGRect rect) {
    const CFHolder<CGColorSpace> deviceRGB(CGColorSpaceCreateDeviceRGB());
    const CanvasImage image{rows.width(), rows.height(), rows.source(), rows.opaque()};
    return drawCanvas(recipe, &image, deviceRGB.get(), context, rect);
}
