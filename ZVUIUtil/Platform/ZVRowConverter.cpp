#include <ZVUIUtil/Platform/ZVRowConverterInternal.h>

#include <ZVUIUtil/Platform/CGImageInternal.h>

#include <algorithm>
#include <cstring>

zvdrawing::RowConverter::RowConverter(CGImageRef image, size_t width, CGColorSpaceRef target,
                                      bool remember)
    : RowConverter(image->space, width, image->width * image->height, target, remember) {}

zvdrawing::RowConverter::RowConverter(CGColorSpaceRef space, size_t width, size_t pixels,
                                      CGColorSpaceRef target, bool remember)
    : width_(width) {
    identity_ = CFEqual(space, target);
    if (!identity_) transform_ = ZVColorTransformGet(space, target, ZVColorPrecision::uint16);
    channels_ = CGColorSpaceGetNumberOfComponents(space);
    if (transform_) {
        in_.resize(width_ * channels_);
        matched_.resize(width_ * 3);
        missed_.resize(width_);
        remember_ = remember && (channels_ == 1 || channels_ == 3);
        if (remember_ && channels_ == 1) greyPages_.resize(256);
        if (remember_ && channels_ == 3) {
            // A slot for every four pixels or so, within bounds: a photograph has many colours
            // and an icon few.
            hashBits_ = kMinHashBits;
            while (hashBits_ < kMaxHashBits && (size_t{4} << hashBits_) < pixels)
                ++hashBits_;
            cache_.resize(size_t{1} << hashBits_);
        }
    }
}

// Pixels of alpha 0 give 0; a pixel kept in the cache takes its bytes from there; the others are
// matched straight, 16-bit (an opaque pixel's components are exactly p × 257), gathered at the
// front of in_, then premultiplied and kept.
template <size_t Channels> void zvdrawing::RowConverter::match(const uint8_t* row, uint8_t* rgba) {
    constexpr size_t pixelSize = Channels + 1;
    const auto keyOf = [](const uint8_t* p) {
        uint32_t key = 0;
        if constexpr (Channels < 4)
            for (size_t i = 0; i < pixelSize; ++i)
                key |= uint32_t{p[i]} << (8 * i);
        return key;
    };
    // The slot of a key: for grey the page of its alpha (made when `make`, else null while the
    // page is missing) at its grey; for RGB one of the shared slots.
    const auto slotOf = [this](uint32_t key, bool make) -> Cached* {
        if constexpr (Channels == 1) {
            std::vector<Cached>& page = greyPages_[key >> 8];
            if (page.empty()) {
                if (!make) return nullptr;
                page.resize(256);
            }
            return &page[key & 255];
        } else {
            return &cache_[(key * 2654435761u) >> (32 - hashBits_)];
        }
    };
    size_t misses = 0;
    for (size_t x = 0; x < width_; ++x) {
        const uint8_t* p = row + x * pixelSize;
        const unsigned a = p[Channels];
        if (a == 0) {
            std::memset(rgba + x * 4, 0, 4);
            continue;
        }
        if (remember_) {
            const uint32_t key = keyOf(p);
            const Cached* cached = slotOf(key, false);
            if (cached && cached->key == key) {
                std::memcpy(rgba + x * 4, cached->rgba, 4);
                continue;
            }
        }
        uint16_t* in = &in_[misses * Channels];
        if (a == 255) {
            for (size_t i = 0; i < Channels; ++i)
                in[i] = static_cast<uint16_t>(p[i] * 257u);
        } else {
            for (size_t i = 0; i < Channels; ++i)
                in[i] = static_cast<uint16_t>(std::min(65535u, (p[i] * 65535u + a / 2) / a));
        }
        missed_[misses++] = x;
    }
    transform_->convert(in_.data(), matched_.data(), misses);
    for (size_t m = 0; m < misses; ++m) {
        const size_t x = missed_[m];
        const uint8_t* p = row + x * pixelSize;
        const unsigned a = p[Channels];
        uint8_t* out = rgba + x * 4;
        for (size_t i = 0; i < 3; ++i)
            out[i] = static_cast<uint8_t>((matched_[m * 3 + i] * a + 32767u) / 65535u);
        out[3] = static_cast<uint8_t>(a);
        if (remember_) {
            const uint32_t key = keyOf(p);
            Cached* cached = slotOf(key, true);
            cached->key = key;
            std::memcpy(cached->rgba, out, 4);
        }
    }
}

const uint8_t* zvdrawing::RowConverter::convert(const uint8_t* row, uint8_t* rgba) {
    if (passesThrough()) return row;
    if (!transform_) { // naive: grey replicated, RGB as it stands
        const size_t pixelSize = channels_ + 1;
        for (size_t x = 0; x < width_; ++x) {
            const uint8_t* p = row + x * pixelSize;
            for (size_t i = 0; i < 3; ++i)
                rgba[x * 4 + i] = p[channels_ == 1 ? 0 : i];
            rgba[x * 4 + 3] = p[channels_];
        }
        return rgba;
    }
    switch (channels_) {
    case 1:
        match<1>(row, rgba);
        break;
    case 3:
        match<3>(row, rgba);
        break;
    default:
        match<4>(row, rgba);
        break;
    }
    return rgba;
}
