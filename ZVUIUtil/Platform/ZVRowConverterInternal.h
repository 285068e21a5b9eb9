#pragma once

#include <ZVUIUtil/Platform/CGColorMatching.h>
#include <ZVUIUtil/Platform/CGImage.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zvdrawing {

// Converts stored image rows into premultiplied RGBA bytes of a target space.
class RowConverter {
public:
    // For rows of `width` pixels of the image.
    // `remember`: keep the converted bytes of the pixels met for the pixels after.
    RowConverter(CGImageRef image, size_t width, CGColorSpaceRef target, bool remember);
    // For rows of `width` pixels stored in `space` as an image of that space stores them, of an
    // image of `pixels` pixels in all (which sizes what `remember` keeps).
    RowConverter(CGColorSpaceRef space, size_t width, size_t pixels, CGColorSpaceRef target,
                 bool remember);

    // Whether rows are already in the target's form, so that convert returns them as they stand.
    bool passesThrough() const { return identity_ && channels_ == 3; }

    // `row` (width pixels in the stored form) converted: the row itself when it passes through,
    // else `rgba` (width × 4 bytes) filled with the conversion.
    const uint8_t* convert(const uint8_t* row, uint8_t* rgba);

private:
    template <size_t Channels> void match(const uint8_t* row, uint8_t* rgba);

    // The converted bytes of grey and RGB pixels met before, by their stored bytes: a transform
    // gives one colour the same result each time, and artwork repeats its colours. Grey pixels
    // (two bytes) have a slot each, in a page of 256 per alpha made when the alpha is first met;
    // RGB pixels share 2^hashBits_ slots by a hash. A pixel of alpha 0 converts to 0 and is never
    // kept, so key 0 marks an empty slot.
    struct Cached {
        uint32_t key = 0; // the stored bytes, the first in the lowest byte
        uint8_t rgba[4] = {0, 0, 0, 0};
    };
    static constexpr unsigned kMinHashBits = 8;
    static constexpr unsigned kMaxHashBits = 18;

    size_t width_;
    bool identity_ = false;
    std::shared_ptr<const ZVColorTransform> transform_;
    size_t channels_ = 0;
    std::vector<uint16_t> in_;
    std::vector<uint16_t> matched_; // the transform's colours of the pixels in missed_
    std::vector<size_t> missed_;
    bool remember_ = false;
    unsigned hashBits_ = 0;
    std::vector<Cached> cache_;                  // RGB
    std::vector<std::vector<Cached>> greyPages_; // grey, by alpha
};

} // namespace zvdrawing
