#include <ZVUIUtil/Platform/ZVRowConverterInternal.h>

#include <ZVUIUtil/Platform/CGImageInternal.h>

#include <algorithm>

zvdrawing::RowConverter::RowConverter(CGImageRef image, size_t width, CGColorSpaceRef target,
                                      bool remember)
    : RowConverter(image->space, width, target, remember) {}

zvdrawing::RowConverter::RowConverter(CGColorSpaceRef space, size_t width, CGColorSpaceRef target,
                                      bool remember)
    : width_(width) {
    identity_ = CFEqual(space, target);
    if (!identity_) transform_ = ZVColorTransformGet(space, target, ZVColorPrecision::uint16);
    channels_ = CGColorSpaceGetNumberOfComponents(space);
    if (!identity_) {
        in_.resize(width_ * channels_);
        out_.resize(width_ * 3);
        if (transform_) {
            matched_.resize(width_ * 3);
            missed_.resize(width_);
            if (remember) cache_.resize(kCacheSlots);
        }
    }
}

const uint8_t* zvdrawing::RowConverter::convert(const uint8_t* row, uint8_t* rgba) {
    const size_t w = width_, pixelSize = channels_ + 1;
    if (passesThrough()) return row;
    if (!transform_) { // naive: grey replicated, RGB as it stands
        for (size_t x = 0; x < w; ++x) {
            const uint8_t* p = row + x * pixelSize;
            for (size_t i = 0; i < 3; ++i)
                rgba[x * 4 + i] = p[channels_ == 1 ? 0 : i];
            rgba[x * 4 + 3] = p[channels_];
        }
        return rgba;
    }
    // The pixels to match, straight 16-bit, gathered at the front of in_; an opaque one
    // already matched takes its colour from the cache. The components of an opaque pixel
    // are exactly p × 257.
    size_t misses = 0;
    for (size_t x = 0; x < w; ++x) {
        const uint8_t* p = row + x * pixelSize;
        const unsigned a = p[channels_];
        if (a == 255 && !cache_.empty()) {
            const Cached& cached = cache_[slotOf(p)];
            if (cached.key == keyOf(p)) {
                std::copy_n(cached.rgb, 3, &out_[x * 3]);
                continue;
            }
            for (size_t i = 0; i < channels_; ++i)
                in_[misses * channels_ + i] = static_cast<uint16_t>(p[i] * 257u);
        } else {
            for (size_t i = 0; i < channels_; ++i)
                in_[misses * channels_ + i] =
                    a == 0 ? 0
                           : static_cast<uint16_t>(std::min(65535u, (p[i] * 65535u + a / 2) / a));
        }
        missed_[misses++] = x;
    }
    transform_->convert(in_.data(), matched_.data(), misses);
    for (size_t m = 0; m < misses; ++m) {
        const size_t x = missed_[m];
        const uint8_t* p = row + x * pixelSize;
        std::copy_n(&matched_[m * 3], 3, &out_[x * 3]);
        if (p[channels_] == 255 && !cache_.empty()) {
            Cached& cached = cache_[slotOf(p)];
            cached.key = keyOf(p);
            std::copy_n(&matched_[m * 3], 3, cached.rgb);
        }
    }
    for (size_t x = 0; x < w; ++x) {
        const unsigned a = row[x * pixelSize + channels_];
        for (size_t i = 0; i < 3; ++i)
            rgba[x * 4 + i] = static_cast<uint8_t>((out_[x * 3 + i] * a + 32767u) / 65535u);
        rgba[x * 4 + 3] = static_cast<uint8_t>(a);
    }
    return rgba;
}
