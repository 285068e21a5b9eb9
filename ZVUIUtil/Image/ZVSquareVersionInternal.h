#pragma once

#include <ZVUIUtil/Platform/UIImage.h>
#include <ZVUIUtil/Platform/ZVCanvasRecipeInternal.h>

#include <cstdint>
#include <memory>

// How the square version of an image is made, shared by the image extensions, which make it, and
// the analyzer facade, which draws it without making it.
namespace zvsquare {

// Whether the image's size in points is square (a null image is not).
bool isSquare(const std::shared_ptr<UIImage>& image);

// The pixel (x, y) in points of the stored image (orientation not applied), drawn into a 1 x 1
// device RGB bitmap, premultiplied alpha first, big-endian: its bytes alpha, red, green, blue from
// the most significant down; 0 for a null image, all ones when the point lies outside.
uint64_t colorAtPixel(const std::shared_ptr<UIImage>& image, uint64_t x, uint64_t y);

// The square version of a non-null image that is not square: a canvas with the longer side
// filled with the colour probed at the top-right point, the image centred on it.
ZVCanvasRecipe recipeFor(const std::shared_ptr<UIImage>& image);

// The square version of an image of `size` points at `scale` whose top-right pixel has the
// colour `packed` (colorAtPixel's form), without its image.
ZVCanvasRecipe recipeFor(CGSize size, CGFloat scale, uint64_t packed);

} // namespace zvsquare
