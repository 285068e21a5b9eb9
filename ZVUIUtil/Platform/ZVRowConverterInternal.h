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
    // `remember`: keep the matched colours of opaque pixels for the pixels after.
    RowConverter(CGImageRef image, size_t width, CGColorSpaceRef target, bool remember);
    // For rows of `width` pixels stored in `space` as an image of that space stores them.
    RowConverter(CGColorSpaceRef space, size_t width, CGColorSpaceRef target, bool remember);

    // Whether rows are already in the target's form, so that convert returns them as they stand.
    bool passesThrough() const { return identity_ && channels_ == 3; }

    // `row` (width pixels in the stored form) converted: the row itself when it passes through,
    // else `rgba` (width × 4 bytes) filled with the conversion.
    const uint8_t* convert(const uint8_t* row, uint8_t* rgba);

private:
    // The matched colours of opaque pixels met before, by their stored components: a transform
    // gives one colour the same result each time, and artwork repeats its colours.
    struct Cached {
        uint32_t key = 0; // the components and a set bit; 0 for an empty slot
        uint16_t rgb[3] = {0, 0, 0};
    };
    static constexpr size_t kCacheSlots = size_t{1} << 14;

    uint32_t keyOf(const uint8_t* p) const {
        uint32_t key = 1u << 24;
        for (size_t i = 0; i < channels_; ++i)
            key |= uint32_t{p[i]} << (8 * i);
        return key;
    }
    size_t slotOf(const uint8_t* p) const { return (keyOf(p) * 2654435761u) >> (32 - 14); }

    size_t width_;
    bool identity_ = false;
    std::shared_ptr<const ZVColorTransform> transform_;
    size_t channels_ = 0;
    std::vector<uint16_t> in_;
    std::vector<uint16_t> out_;
    std::vector<uint16_t> matched_; // the transform's colours of the pixels in missed_
    std::vector<size_t> missed_;
    std::vector<Cached> cache_;
};

} // namespace zvdrawing
