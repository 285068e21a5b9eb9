#include <ZVUIUtil/Platform/CGColorInternal.h>
#include <ZVUIUtil/Platform/CGColorMatching.h>
#include <ZVUIUtil/Platform/CGContextDrawingInternal.h>
#include <ZVUIUtil/Platform/CGContextInternal.h>
#include <ZVUIUtil/Platform/CGImageInternal.h>
#include <ZVUIUtil/Platform/ZVPixelLayout.h>
#include <ZVUIUtil/Platform/ZVRowConverterInternal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using zvdrawing::AxisPixel;
using zvdrawing::compositeOver;
using zvdrawing::Tap;

double clamp01(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

// v rounded half up and clamped to 0..255 (NaN: 0). Inside, v + 0.5 is positive, so truncating
// it is taking its floor, without a call to floor on targets that lack a rounding instruction.
uint8_t toByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(static_cast<int>(v + 0.5));
}

} // namespace

void zvdrawing::compositeOver(uint8_t* pixel, const ZVPixelLayout& layout, double r, double g,
                              double b, double a) {
    const double keep = 1.0 - a / 255.0;
    const double dr = pixel[layout.red], dg = pixel[layout.green], db = pixel[layout.blue];
    const double da = layout.hasAlpha ? pixel[layout.alpha] : 255.0;
    const uint8_t outA = layout.hasAlpha ? toByte(a + da * keep) : 255;
    pixel[layout.red] = std::min(toByte(r + dr * keep), outA);
    pixel[layout.green] = std::min(toByte(g + dg * keep), outA);
    pixel[layout.blue] = std::min(toByte(b + db * keep), outA);
    pixel[layout.alpha] = outA;
}

// Four pixels at a time, as compositeOverBytes does each: the products d (255 - a) + 127 fit 16
// bits, and (x + 1 + (x >> 8)) >> 8 is x / 255 rounded down for every x up to 65152.
void zvdrawing::compositeRowOverBytes(const ZVPixelLayout& layout, const uint8_t* source,
                                      uint8_t* row, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    if (layout.red == 0 && layout.green == 1 && layout.blue == 2 && layout.alpha == 3) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i ones = _mm_set1_epi16(1);
        const __m128i half = _mm_set1_epi16(127);
        const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        // Each pixel's alpha byte in all four of its bytes.
        const auto spread = [](__m128i v) {
            const __m128i a = _mm_srli_epi32(v, 24);
            const __m128i two = _mm_or_si128(a, _mm_slli_epi32(a, 8));
            return _mm_or_si128(two, _mm_slli_epi32(two, 16));
        };
        const auto kept = [&](__m128i d, __m128i keep) {
            const __m128i x = _mm_add_epi16(_mm_mullo_epi16(d, keep), half);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, ones), _mm_srli_epi16(x, 8)), 8);
        };
        for (; i + 4 <= count; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i * 4));
            __m128i* out = reinterpret_cast<__m128i*>(row + i * 4);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaBytes), alphaBytes)) ==
                0xFFFF) {
                _mm_storeu_si128(out, layout.hasAlpha ? s : _mm_or_si128(s, alphaBytes));
                continue;
            }
            const __m128i d = _mm_loadu_si128(out);
            const __m128i keep = _mm_xor_si128(spread(s), _mm_set1_epi8(-1));
            const __m128i low = kept(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(keep, zero));
            const __m128i high = kept(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(keep, zero));
            const __m128i sum = _mm_adds_epu8(s, _mm_packus_epi16(low, high));
            _mm_storeu_si128(out, layout.hasAlpha ? _mm_min_epu8(sum, spread(sum))
                                                  : _mm_or_si128(sum, alphaBytes));
        }
    }
#endif
    for (; i < count; ++i)
        compositeOverBytes(row + i * 4, layout, source + i * 4);
}

namespace {

// The colour in the destination space, straight, 0..1: the colour's own components when the
// spaces are equal, else matched; naive channel mapping when no transform can be made.
void colorInSpace(CGColorRef color, CGColorSpaceRef target, double rgb[3]) {
    const std::vector<double>& c = color->components;
    const size_t n = c.size() - 1;
    if (CFEqual(color->space, target)) {
        for (size_t i = 0; i < 3; ++i)
            rgb[i] = c[i];
        return;
    }
    double in[4];
    for (size_t i = 0; i < n && i < 4; ++i)
        in[i] = clamp01(c[i]);
    if (auto transform = ZVColorTransformGet(color->space, target, ZVColorPrecision::float64)) {
        transform->convert(in, rgb);
        return;
    }
    if (n == 1) {
        rgb[0] = rgb[1] = rgb[2] = in[0];
    } else if (n == 4) {
        for (size_t i = 0; i < 3; ++i)
            rgb[i] = (1.0 - in[i]) * (1.0 - in[3]);
    } else {
        for (size_t i = 0; i < 3; ++i)
            rgb[i] = in[i];
    }
}

} // namespace

namespace {

CGRect standardized(CGRect rect) {
    if (rect.size.width < 0) {
        rect.origin.x += rect.size.width;
        rect.size.width = -rect.size.width;
    }
    if (rect.size.height < 0) {
        rect.origin.y += rect.size.height;
        rect.size.height = -rect.size.height;
    }
    return rect;
}

bool usable(const CGRect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height) && r.size.width > 0 && r.size.height > 0;
}

// Whether every pixel of the axis is wholly covered and reads exactly one source pixel with
// weight 1, consecutive pixels reading consecutive source pixels (an image at its own size on
// whole-pixel coordinates).
bool isUnitAxis(const std::vector<AxisPixel>& axis) {
    for (size_t i = 0; i < axis.size(); ++i) {
        const AxisPixel& p = axis[i];
        if (p.coverage != 1.0 || p.taps.size() != 1 || p.taps[0].weight != 1.0 ||
            p.taps[0].index != axis[0].taps[0].index + i || p.index != axis[0].index + i)
            return false;
    }
    return true;
}

// Composites converted source pixels one for one onto one row: what resampling gives when every
// tap has weight 1 and every coverage is 1 (sums of one term times 1, exact). An opaque source
// pixel replaces the destination, its channels in the target's order.
void drawUnscaledRow(const ZVPixelLayout& layout, const std::vector<AxisPixel>& xs,
                     const uint8_t* source, uint8_t* row, bool opaque) {
    const size_t n = xs.size();
    const bool storedOrder =
        layout.red == 0 && layout.green == 1 && layout.blue == 2 && layout.alpha == 3;
    source += xs[0].taps[0].index * 4;
    uint8_t* out = row + xs[0].index * 4;
    if (opaque && storedOrder) {
        std::memcpy(out, source, n * 4);
        return;
    }
    if (storedOrder) {
        zvdrawing::compositeRowOverBytes(layout, source, out, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = source + i * 4;
        uint8_t* q = out + i * 4;
        if (p[3] != 255) {
            zvdrawing::compositeOverBytes(q, layout, p);
        } else {
            q[layout.red] = p[0];
            q[layout.green] = p[1];
            q[layout.blue] = p[2];
            q[layout.alpha] = 255;
        }
    }
}

// The entry of `axis` (ascending indices) for destination pixel `index`, or null.
const AxisPixel* entryAt(const std::vector<AxisPixel>& axis, size_t index) {
    const auto it =
        std::lower_bound(axis.begin(), axis.end(), index,
                         [](const AxisPixel& pixel, size_t value) { return pixel.index < value; });
    return it != axis.end() && it->index == index ? &*it : nullptr;
}

// Whether a pixel is wholly covered and reads one source pixel whole.
bool isUnit(const AxisPixel& p) {
    return p.coverage == 1.0 && p.taps.size() == 1 && p.taps[0].weight == 1.0;
}

// Whether a pixel is wholly covered and reads two neighbouring source pixels by halves: a source
// at its own size shifted by half a pixel.
bool isHalf(const AxisPixel& p) {
    return p.coverage == 1.0 && p.taps.size() == 2 && p.taps[0].weight == 0.5 &&
           p.taps[1].weight == 0.5 && p.taps[1].index == p.taps[0].index + 1;
}

// The average of two opaque pixels, (p + q + 1) / 2 rounded down, alpha 255.
void averageOpaque(const ZVPixelLayout& layout, const uint8_t* p, const uint8_t* q, uint8_t* o) {
    o[layout.red] = static_cast<uint8_t>((p[0] + q[0] + 1) >> 1);
    o[layout.green] = static_cast<uint8_t>((p[1] + q[1] + 1) >> 1);
    o[layout.blue] = static_cast<uint8_t>((p[2] + q[2] + 1) >> 1);
    o[layout.alpha] = 255;
}

// compositeOver of the halves of p and q, the general path's arithmetic: `* 1.0` is its product
// with the coverage, exactly 1 here, so the bytes are those it gives.
void compositeHalves(const ZVPixelLayout& layout, const uint8_t* p, const uint8_t* q, uint8_t* o) {
    compositeOver(o, layout, (0.5 * p[0] + 0.5 * q[0]) * 1.0, (0.5 * p[1] + 0.5 * q[1]) * 1.0,
                  (0.5 * p[2] + 0.5 * q[2]) * 1.0, (0.5 * p[3] + 0.5 * q[3]) * 1.0);
}

#if defined(__SSE2__)
// compositeOver's 1 - a / 255 for each alpha a = s / 2 of two halves, by s.
const std::array<double, 511>& keepOfHalves() {
    static const std::array<double, 511> table = [] {
        std::array<double, 511> keep{};
        for (size_t s = 0; s < keep.size(); ++s)
            keep[s] = 1.0 - (0.5 * static_cast<double>(s)) / 255.0;
        return keep;
    }();
    return table;
}

// compositeHalves for a target in the stored order, two channels a register: the same double
// operations in the same order (the product with 1.0 leaves a value as it is), and toByte as a
// clamp to 0..255 then v + 0.5 truncated.
void compositeHalvesSSE2(bool hasAlpha, const uint8_t* p, const uint8_t* q, uint8_t* o) {
    const __m128i zero = _mm_setzero_si128();
    const auto widen = [zero](const uint8_t* pixel, __m128d& low, __m128d& high) {
        int32_t word = 0;
        std::memcpy(&word, pixel, 4);
        const __m128i x =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
        low = _mm_cvtepi32_pd(x);
        high = _mm_cvtepi32_pd(_mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2)));
    };
    const __m128d half = _mm_set1_pd(0.5);
    __m128d pLow, pHigh, qLow, qHigh, dLow, dHigh;
    widen(p, pLow, pHigh);
    widen(q, qLow, qHigh);
    widen(o, dLow, dHigh);
    if (!hasAlpha) dHigh = _mm_move_sd(_mm_set1_pd(255.0), dHigh);
    const __m128d sLow = _mm_add_pd(_mm_mul_pd(half, pLow), _mm_mul_pd(half, qLow));
    const __m128d sHigh = _mm_add_pd(_mm_mul_pd(half, pHigh), _mm_mul_pd(half, qHigh));
    const __m128d keep = _mm_set1_pd(keepOfHalves()[p[3] + q[3]]);
    const auto toBytes = [half](__m128d v) {
        const __m128d clamped = _mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), _mm_set1_pd(255.0));
        return _mm_cvttpd_epi32(_mm_add_pd(clamped, half));
    };
    const __m128i low = toBytes(_mm_add_pd(sLow, _mm_mul_pd(dLow, keep)));
    const __m128i high = toBytes(_mm_add_pd(sHigh, _mm_mul_pd(dHigh, keep)));
    alignas(16) int32_t v[4], w[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), low);
    _mm_store_si128(reinterpret_cast<__m128i*>(w), high);
    const int32_t outA = hasAlpha ? w[1] : 255;
    o[0] = static_cast<uint8_t>(std::min(v[0], outA));
    o[1] = static_cast<uint8_t>(std::min(v[1], outA));
    o[2] = static_cast<uint8_t>(std::min(w[0], outA));
    o[3] = static_cast<uint8_t>(outA);
}
#endif

// Composites the halves of `count` pairs of source pixels, a[i] and b[i], over out[i]: what
// resampling gives a half-shifted pixel (0 + a / 2 + b / 2 per channel, exact, times coverage 1).
// Two opaque pixels give (a + b + 1) / 2 rounded down and alpha 255 whatever lies beneath, as
// compositing an opaque colour does. Where the target keeps the stored order, four pixels at a
// time: averaged together when all are opaque pairs, else one by one in SSE2.
void averagePairs(const ZVPixelLayout& layout, const uint8_t* a, const uint8_t* b, uint8_t* out,
                  size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    if (layout.red == 0 && layout.green == 1 && layout.blue == 2 && layout.alpha == 3) {
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; i + 4 <= count; i += 4) {
            const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i * 4));
            const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i * 4));
            const __m128i both = _mm_and_si128(_mm_and_si128(pa, pb), alpha);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(both, alpha)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), _mm_avg_epu8(pa, pb));
                continue;
            }
            for (size_t j = i; j < i + 4; ++j) {
                const uint8_t* p = a + j * 4;
                const uint8_t* q = b + j * 4;
                if (p[3] == 255 && q[3] == 255)
                    averageOpaque(layout, p, q, out + j * 4);
                else
                    compositeHalvesSSE2(layout.hasAlpha, p, q, out + j * 4);
            }
        }
    }
#endif
    for (; i < count; ++i) {
        const uint8_t* p = a + i * 4;
        const uint8_t* q = b + i * 4;
        if (p[3] == 255 && q[3] == 255)
            averageOpaque(layout, p, q, out + i * 4);
        else
            compositeHalves(layout, p, q, out + i * 4);
    }
}

} // namespace

zvdrawing::Target zvdrawing::targetOf(CGContextRef context) {
    return {context->width, context->height, context->bitmapInfo, context->colorSpace};
}

zvdrawing::ImageRows::ImageRows(CGImageRef image, int orientation, CGColorSpaceRef target,
                                bool fast)
    : image_(image), orientation_(orientation >= 2 && orientation <= 8 ? orientation : 1) {
    const bool swapped = orientation_ >= 5;
    width_ = swapped ? image->height : image->width;
    height_ = swapped ? image->width : image->height;
    converter_ = std::make_unique<RowConverter>(image, width_, target, fast);
    if (swapped)
        gathered_.resize(kBlockRows * width_ * image->pixelSize());
    else if (orientation_ != 1 && !converter_->passesThrough())
        gathered_.resize(width_ * image->pixelSize());
}

zvdrawing::ImageRows::~ImageRows() = default;

bool zvdrawing::ImageRows::opaque() const {
    return image_->opaque;
}

std::pair<const uint8_t*, ptrdiff_t> zvdrawing::ImageRows::origin(size_t y) const {
    const size_t w = image_->width, h = image_->height;
    size_t sx = 0, sy = 0;
    ptrdiff_t step = 1;
    const auto wide = static_cast<ptrdiff_t>(w);
    switch (orientation_) {
    case 2:
        sx = w - 1, sy = y, step = -1;
        break;
    case 3:
        sx = w - 1, sy = h - 1 - y, step = -1;
        break;
    case 4:
        sx = 0, sy = h - 1 - y, step = 1;
        break;
    case 5:
        sx = y, sy = 0, step = wide;
        break;
    case 6:
        sx = y, sy = h - 1, step = -wide;
        break;
    case 7:
        sx = w - 1 - y, sy = h - 1, step = -wide;
        break;
    default: // 8
        sx = w - 1 - y, sy = 0, step = wide;
        break;
    }
    const size_t pixelSize = image_->pixelSize();
    return {image_->pixels.get() + (sy * w + sx) * pixelSize,
            step * static_cast<ptrdiff_t>(pixelSize)};
}

// Upright rows first, first + 1, ... of a swapped orientation are neighbouring stored columns: each
// stored row gives the block a run of neighbouring pixels, so the image is read a few rows at a
// time rather than a column at a time.
template <size_t PixelSize> void zvdrawing::ImageRows::gatherBlock(size_t first, size_t rows) {
    const uint8_t* starts[kBlockRows];
    ptrdiff_t stride = 0;
    for (size_t k = 0; k < rows; ++k)
        std::tie(starts[k], stride) = origin(first + k);
    const size_t pixelSize = PixelSize == 0 ? image_->pixelSize() : PixelSize;
    for (size_t x = 0; x < width_; ++x) {
        const ptrdiff_t offset = static_cast<ptrdiff_t>(x) * stride;
        for (size_t k = 0; k < rows; ++k)
            std::memcpy(&gathered_[(k * width_ + x) * pixelSize], starts[k] + offset,
                        PixelSize == 0 ? pixelSize : PixelSize);
    }
    blockFirst_ = first;
}

const uint8_t* zvdrawing::ImageRows::row(size_t y, uint8_t* scratch) {
    const size_t pixelSize = image_->pixelSize();
    if (orientation_ == 1)
        return converter_->convert(image_->pixels.get() + y * image_->width * pixelSize, scratch);
    const uint8_t* upright = nullptr;
    if (orientation_ >= 5) {
        if (y < blockFirst_ || y >= blockFirst_ + kBlockRows) {
            const size_t first = y - y % kBlockRows;
            const size_t rows = std::min(kBlockRows, height_ - first);
            if (pixelSize == 2)
                gatherBlock<2>(first, rows);
            else if (pixelSize == 4)
                gatherBlock<4>(first, rows);
            else
                gatherBlock<0>(first, rows);
        }
        upright = &gathered_[(y - blockFirst_) * width_ * pixelSize];
        if (converter_->passesThrough()) {
            std::memcpy(scratch, upright, width_ * pixelSize);
            return scratch;
        }
    } else {
        uint8_t* out = converter_->passesThrough() ? scratch : gathered_.data();
        const auto [in, stride] = origin(y);
        for (size_t x = 0; x < width_; ++x)
            std::memcpy(out + x * pixelSize, in + static_cast<ptrdiff_t>(x) * stride, pixelSize);
        upright = out;
    }
    return converter_->convert(upright, scratch);
}

// With `fast`, the wholly covered pixels of an opaque colour get one precomputed pixel, which is
// what the arithmetic gives them: their alpha is exactly 1 (a product of coverages below 1 stays
// below 1), so nothing of the destination is kept.
zvdrawing::FillRows::FillRows(const Target& target, CGColorRef color, CGRect rect, bool fast) {
    if (!ZVPixelLayoutFor(target.bitmapInfo, layout_)) return;
    rect = standardized(rect);
    if (!usable(rect)) return;
    if (color) {
        colorInSpace(color, target.colorSpace, rgb_);
        alpha_ = clamp01(color->components.back());
    }
    xs_ = buildAxis(rect.origin.x, rect.size.width, 1, target.width);
    ys_ = buildAxis(rect.origin.y, rect.size.height, 1, target.height);
    draws_ = true;
    const size_t n = xs_.size();
    if (fast && alpha_ == 1.0 && n > 0) {
        size_t begin = xs_[0].coverage == 1.0 ? 0 : 1;
        size_t end = std::max(begin, xs_[n - 1].coverage == 1.0 ? n : n - 1);
        for (size_t i = begin; i < end; ++i)
            if (xs_[i].coverage != 1.0 || xs_[i].index != xs_[begin].index + (i - begin))
                begin = end = 0;
        solidBegin_ = begin;
        solidEnd_ = end;
        uint8_t pixel[4] = {0, 0, 0, 0};
        // `* 1.0` stands for paintEntry's `* a`, which is exactly 1 for these pixels, so the
        // precomputed pixel has the bytes the general arithmetic gives them.
        compositeOver(pixel, layout_, 255.0 * (clamp01(rgb_[0]) * 1.0),
                      255.0 * (clamp01(rgb_[1]) * 1.0), 255.0 * (clamp01(rgb_[2]) * 1.0), 255.0);
        solidRow_.resize((end - begin) * 4);
        for (size_t i = 0; i < end - begin; ++i)
            std::memcpy(&solidRow_[i * 4], pixel, 4);
    }
}

void zvdrawing::FillRows::paintEntry(const AxisPixel& y, uint8_t* row) const {
    const size_t n = xs_.size();
    const bool solid = y.coverage == 1.0 && solidEnd_ > solidBegin_;
    for (size_t i = 0; i < n; ++i) {
        if (solid && i == solidBegin_) {
            std::memcpy(row + xs_[i].index * 4, solidRow_.data(), solidRow_.size());
            i = solidEnd_ - 1;
            continue;
        }
        const double a = alpha_ * (xs_[i].coverage * y.coverage);
        compositeOver(row + xs_[i].index * 4, layout_, 255.0 * (clamp01(rgb_[0]) * a),
                      255.0 * (clamp01(rgb_[1]) * a), 255.0 * (clamp01(rgb_[2]) * a), 255.0 * a);
    }
}

void zvdrawing::FillRows::paintRow(size_t y, uint8_t* row) const {
    if (!draws_) return;
    if (const AxisPixel* entry = entryAt(ys_, y)) paintEntry(*entry, row);
}

bool zvdrawing::FillRows::coversRowWholly(size_t y) const {
    const AxisPixel* entry = draws_ ? entryAt(ys_, y) : nullptr;
    return entry && entry->coverage == 1.0;
}

void zvdrawing::FillRows::paint(CGContextRef context) const {
    if (!draws_) return;
    for (const AxisPixel& y : ys_)
        paintEntry(y, context->data + y.index * context->bytesPerRow);
}

zvdrawing::DrawRows::DrawRows(const Target& target, CGRect rect, size_t sourceWidth,
                              size_t sourceHeight, RowSource source, bool fast, bool opaque)
    : opaque_(opaque), source_(std::move(source)), sourceWidth_(sourceWidth) {
    if (!ZVPixelLayoutFor(target.bitmapInfo, layout_)) return;
    if (CGColorSpaceGetModel(target.colorSpace) != kCGColorSpaceModelRGB) return;
    if (sourceWidth == 0 || sourceHeight == 0) return;
    rect = standardized(rect);
    if (!usable(rect)) return;
    xs_ = buildAxis(rect.origin.x, rect.size.width, sourceWidth, target.width);
    ys_ = buildAxis(rect.origin.y, rect.size.height, sourceHeight, target.height);
    if (xs_.empty() || ys_.empty()) return;
    draws_ = true;
    unscaled_ = fast && isUnitAxis(xs_) && isUnitAxis(ys_);
    if (unscaled_) {
        sourceRow_.resize(sourceWidth * 4);
        return;
    }
    accumulated_.resize(xs_.size() * 4);
    for (const AxisPixel& x : xs_) {
        size_t lo = SIZE_MAX, hi = 0;
        for (const Tap& tap : x.taps) {
            lo = std::min(lo, tap.index);
            hi = std::max(hi, tap.index);
        }
        spans_.emplace_back(lo, hi);
        runs_.push_back(tapRunOf(x.taps));
    }
    if (!fast) return;
    halfRows_ = isUnitAxis(xs_);
    // The longest run of half-shifted columns reading consecutive source pixels.
    for (size_t i = 0; i < xs_.size();) {
        size_t end = i;
        while (end < xs_.size() && isHalf(xs_[end]) &&
               xs_[end].taps[0].index == xs_[i].taps[0].index + (end - i) &&
               xs_[end].index == xs_[i].index + (end - i))
            ++end;
        if (end - i > halfEnd_ - halfBegin_) {
            halfBegin_ = i;
            halfEnd_ = end;
        }
        i = std::max(end, i + 1);
    }
}

// The two source rows read last are kept, the one read longest ago made again first. A row whose
// bytes equal those of the other kept row takes its values (the same arithmetic on the same
// bytes): the even margins of a square version cost a comparison a row.
zvdrawing::DrawRows::Filtered& zvdrawing::DrawRows::sourceRow(size_t sy) {
    for (size_t i = 0; i < 2; ++i)
        if (cache_[i].row == sy) {
            next_ = 1 - i;
            return cache_[i];
        }
    Filtered& f = cache_[next_];
    next_ = 1 - next_;
    f.scratch.resize(sourceWidth_ * 4);
    f.source = source_(sy, f.scratch.data());
    f.row = sy;
    f.hasValues = false;
    return f;
}

const std::vector<double>& zvdrawing::DrawRows::filtered(size_t sy) {
    Filtered& f = sourceRow(sy);
    if (f.hasValues) return f.values;
    const Filtered& other = &f == &cache_[0] ? cache_[1] : cache_[0];
    f.hasValues = true;
    if (other.hasValues && std::memcmp(f.source, other.source, sourceWidth_ * 4) == 0) {
        f.values = other.values;
        return f.values;
    }
    // Pixels whose source pixels are the same in the other row take its values; the others are
    // summed.
    f.values.resize(xs_.size() * 4);
    columns_.clear();
    for (size_t i = 0; i < xs_.size(); ++i) {
        const auto [lo, hi] = spans_[i];
        if (other.hasValues && lo <= hi &&
            std::memcmp(f.source + lo * 4, other.source + lo * 4, (hi - lo + 1) * 4) == 0)
            std::copy_n(&other.values[i * 4], 4, &f.values[i * 4]);
        else
            columns_.push_back(i);
    }
    sumColumns(xs_, runs_, columns_, f.source, f.values.data());
    return f.values;
}

void zvdrawing::DrawRows::paintEntry(const AxisPixel& y, uint8_t* row) {
    if (unscaled_) {
        drawUnscaledRow(layout_, xs_, source_(y.taps[0].index, sourceRow_.data()), row, opaque_);
        return;
    }
    if (halfRows_ && isHalf(y)) {
        paintHalfRows(y, row);
        return;
    }
    if (halfEnd_ > halfBegin_ && isUnit(y)) {
        paintHalfColumns(y, row);
        return;
    }
    const size_t n = xs_.size();
    std::fill(accumulated_.begin(), accumulated_.end(), 0.0);
    for (const Tap& tap : y.taps) {
        const std::vector<double>& values = filtered(tap.index);
        for (size_t i = 0; i < n * 4; ++i)
            accumulated_[i] += tap.weight * values[i];
    }
    for (size_t i = 0; i < n; ++i) {
        const double coverage = xs_[i].coverage * y.coverage;
        const double* s = &accumulated_[i * 4];
        compositeOver(row + xs_[i].index * 4, layout_, s[0] * coverage, s[1] * coverage,
                      s[2] * coverage, s[3] * coverage);
    }
}

// Every column reads one source pixel whole; the row reads two source rows by halves.
void zvdrawing::DrawRows::paintHalfRows(const AxisPixel& y, uint8_t* row) {
    const uint8_t* a = sourceRow(y.taps[0].index).source;
    const uint8_t* b = sourceRow(y.taps[1].index).source;
    const size_t first = xs_[0].taps[0].index;
    averagePairs(layout_, a + first * 4, b + first * 4, row + xs_[0].index * 4, xs_.size());
}

// The row reads one source row whole; the columns of the half run read two source pixels by
// halves, the others take the general arithmetic.
void zvdrawing::DrawRows::paintHalfColumns(const AxisPixel& y, uint8_t* row) {
    const uint8_t* source = sourceRow(y.taps[0].index).source;
    const double weight = y.taps[0].weight;
    for (size_t i = 0; i < xs_.size(); ++i) {
        if (i == halfBegin_) {
            const uint8_t* p = source + xs_[i].taps[0].index * 4;
            averagePairs(layout_, p, p + 4, row + xs_[i].index * 4, halfEnd_ - halfBegin_);
            i = halfEnd_ - 1;
            continue;
        }
        double v[4];
        sumTaps(xs_[i].taps, source, v);
        const double coverage = xs_[i].coverage * y.coverage;
        // `0.0 +` is paintEntry's vertical sum from 0 over this row's one tap: the same
        // operations in the same order, so the same roundings.
        compositeOver(row + xs_[i].index * 4, layout_, (0.0 + weight * v[0]) * coverage,
                      (0.0 + weight * v[1]) * coverage, (0.0 + weight * v[2]) * coverage,
                      (0.0 + weight * v[3]) * coverage);
    }
}

const uint8_t* zvdrawing::DrawRows::rowCopied(size_t y, size_t width, uint8_t* scratch) {
    if (!draws_ || !unscaled_ || !opaque_ || layout_.red != 0 || layout_.green != 1 ||
        layout_.blue != 2 || layout_.alpha != 3 || xs_[0].index != 0 || xs_.size() != width)
        return nullptr;
    const AxisPixel* entry = entryAt(ys_, y);
    if (!entry) return nullptr;
    return source_(entry->taps[0].index, scratch) + xs_[0].taps[0].index * 4;
}

void zvdrawing::DrawRows::paintRow(size_t y, uint8_t* row) {
    if (!draws_) return;
    if (const AxisPixel* entry = entryAt(ys_, y)) paintEntry(*entry, row);
}

void zvdrawing::DrawRows::paint(CGContextRef context) {
    if (!draws_) return;
    for (const AxisPixel& y : ys_)
        paintEntry(y, context->data + y.index * context->bytesPerRow);
}

namespace {

void fillRect(CGContextRef context, CGRect rect, bool fast) {
    if (!context || !context->data) return;
    zvdrawing::FillRows(zvdrawing::targetOf(context), context->fillColor, rect, fast)
        .paint(context);
}

void drawImage(CGContextRef context, CGRect rect, CGImageRef image, int orientation, bool fast) {
    if (!context || !context->data || !image) return;
    zvdrawing::ImageRows rows(image, orientation, context->colorSpace, fast);
    zvdrawing::DrawRows(zvdrawing::targetOf(context), rect, rows.width(), rows.height(),
                        rows.source(), fast, fast && rows.opaque())
        .paint(context);
}

} // namespace

void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef color) {
    if (!context) return;
    CGColorRef old = context->fillColor;
    context->fillColor = CGColorRetain(color);
    CGColorRelease(old);
}

void CGContextFillRect(CGContextRef context, CGRect rect) {
    fillRect(context, rect, true);
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
    drawImage(context, rect, image, 1, true);
}

void zvdrawing::fillRectGeneral(CGContextRef context, CGRect rect) {
    fillRect(context, rect, false);
}

void zvdrawing::drawImageGeneral(CGContextRef context, CGRect rect, CGImageRef image) {
    drawImage(context, rect, image, 1, false);
}

void zvdrawing::drawImageOriented(CGContextRef context, CGRect rect, CGImageRef image,
                                  int orientation) {
    drawImage(context, rect, image, orientation, true);
}
