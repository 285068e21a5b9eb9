#pragma once

#include <ZVUIUtil/Platform/CGContext.h>
#include <ZVUIUtil/Platform/CGGeometry.h>
#include <ZVUIUtil/Platform/UIColor.h>
#include <ZVUIUtil/Platform/UIImage.h>

#include <memory>

// The drawing of an opaque image context, written down: UIGraphicsBeginImageContextWithOptions
// of `size` points at `scale`, opaque; `fill`->set() (nothing when null); UIRectFill(fillRect);
// image->drawInRect(imageRect, kCGBlendModeNormal, 1) (nothing when null); then the image taken.
// Geometry in points.
struct ZVCanvasRecipe {
    CGSize size = CGSizeMake(0, 0);
    CGFloat scale = 1;
    std::shared_ptr<UIColor> fill;
    CGRect fillRect = CGRectMake(0, 0, 0, 0);
    std::shared_ptr<UIImage> image;
    CGRect imageRect = CGRectMake(0, 0, 0, 0);
};

// The image the recipe makes, as those calls make it (on the calling thread's context stack); null
// when they make none.
std::shared_ptr<UIImage> ZVCanvasRecipeCreateImage(const ZVCanvasRecipe& recipe);

// CGContextDrawImage of the recipe's image, its pixel values taken as the context's space (as
// CGImageCreateCopyWithColorSpace re-tags them), into `rect` of `context`: the same bytes, made a
// canvas row at a time as the draw reads them, so that the canvas is never held. False, drawing
// nothing, when the recipe makes no image because the canvas would be empty or larger than
// kUIGraphicsMaxImageContextPixels.
bool ZVCanvasRecipeDraw(const ZVCanvasRecipe& recipe, CGContextRef context, CGRect rect);

namespace zvdrawing {
class StreamedRows;
}

// ZVCanvasRecipeDraw with the recipe's image (ignored) replaced by `rows`, converted into device
// RGB: the bytes the recipe gives with the image the frame decoder makes of the rows' data.
bool ZVCanvasRecipeDraw(const ZVCanvasRecipe& recipe, zvdrawing::StreamedRows& rows,
                        CGContextRef context, CGRect rect);
