#include <ZVUIUtil/Platform/CGColorInternal.h>
#include <ZVUIUtil/Platform/CGColorMatching.h>
#include <ZVUIUtil/Platform/CGContextDrawingInternal.h>
#include <ZVUIUtil/Platform/CGContextInternal.h>
#include <ZVUIUtil/Platform/CGImageInternal.h>
#include <ZVUIUtil/Platform/ZVPixelLayout.h>
#include <ZVUIUtil/Platform/ZVRowConverterInternal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using zvdrawing::AxisPixel;
using zvdrawing::Tap;

double clamp01(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

uint8_t toByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(std::floor(v + 0.5));
}

// Composites a premultiplied source (0..255 scale) over one destination pixel.
void compositeOver(uint8_t* pixel, const ZVPixelLayout& layout, double r, double g, double b,
                   double a) {
    const double keep = 1.0 - a / 255.0;
    const double dr = pixel[layout.red], dg = pixel[layout.green], db = pixel[layout.blue];
    const double da = layout.hasAlpha ? pixel[layout.alpha] : 255.0;
    const uint8_t outA = layout.hasAlpha ? toByte(a + da * keep) : 255;
    pixel[layout.red] = std::min(toByte(r + dr * keep), outA);
    pixel[layout.green] = std::min(toByte(g + dg * keep), outA);
    pixel[layout.blue] = std::min(toByte(b + db * keep), outA);
    pixel[layout.alpha] = outA;
}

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

// The end of the run of opaque pixels (alpha byte 255) of `pixels` from `begin`, before `n`;
// two pixels a word.
size_t opaqueRunEnd(const uint8_t* pixels, size_t begin, size_t n) {
    constexpr uint8_t maskBytes[8] = {0, 0, 0, 255, 0, 0, 0, 255};
    uint64_t mask = 0;
    std::memcpy(&mask, maskBytes, 8);
    size_t end = begin;
    for (; end + 2 <= n; end += 2) {
        uint64_t word = 0;
        std::memcpy(&word, pixels + end * 4, 8);
        if ((word & mask) != mask) break;
    }
    while (end < n && pixels[end * 4 + 3] == 255)
        ++end;
    return end;
}

// Composites converted source pixels one for one onto one row: what resampling gives when every
// tap has weight 1 and every coverage is 1 (sums of one term times 1, exact). An opaque source
// pixel replaces the destination, its channels in the target's order: runs of them are copied as
// they stand when the target keeps the stored order.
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
    for (size_t i = 0; i < n;) {
        const uint8_t* p = source + i * 4;
        uint8_t* q = out + i * 4;
        if (p[3] != 255) {
            compositeOver(q, layout, p[0], p[1], p[2], p[3]);
            ++i;
        } else if (storedOrder) {
            const size_t end = opaqueRunEnd(source, i + 1, n);
            std::memcpy(q, p, (end - i) * 4);
            i = end;
        } else {
            q[layout.red] = p[0];
            q[layout.green] = p[1];
            q[layout.blue] = p[2];
            q[layout.alpha] = 255;
            ++i;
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

// Composites the halves of `count` pairs of source pixels, a[i] and b[i], over out[i]: what
// resampling gives a half-shifted pixel (0 + a / 2 + b / 2 per channel, exact, times coverage 1).
// Two opaque pixels give (a + b + 1) / 2 rounded down and alpha 255 whatever lies beneath, as
// compositing an opaque colour does; four such pixels at a time where the target keeps the
// stored order.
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
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(both, alpha)) != 0xFFFF) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), _mm_avg_epu8(pa, pb));
        }
    }
#endif
    for (; i < count; ++i) {
        const uint8_t* p = a + i * 4;
        const uint8_t* q = b + i * 4;
        uint8_t* o = out + i * 4;
        if (p[3] == 255 && q[3] == 255) {
            o[layout.red] = static_cast<uint8_t>((p[0] + q[0] + 1) >> 1);
            o[layout.green] = static_cast<uint8_t>((p[1] + q[1] + 1) >> 1);
            o[layout.blue] = static_cast<uint8_t>((p[2] + q[2] + 1) >> 1);
            o[layout.alpha] = 255;
        } else {
            // `* 1.0` is the general path's product with the coverage, exactly 1 here, so the
            // bytes are those it gives.
            compositeOver(o, layout, (0.5 * p[0] + 0.5 * q[0]) * 1.0,
                          (0.5 * p[1] + 0.5 * q[1]) * 1.0, (0.5 * p[2] + 0.5 * q[2]) * 1.0,
                          (0.5 * p[3] + 0.5 * q[3]) * 1.0);
        }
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
    if (orientation_ != 1 && !converter_->passesThrough())
        gathered_.resize(width_ * image->pixelSize());
}

zvdrawing::ImageRows::~ImageRows() = default;

bool zvdrawing::ImageRows::opaque() const {
    return image_->opaque;
}

const uint8_t* zvdrawing::ImageRows::row(size_t y, uint8_t* scratch) {
    const size_t w = image_->width, h = image_->height, pixelSize = image_->pixelSize();
    const uint8_t* pixels = image_->pixels.get();
    if (orientation_ == 1) return converter_->convert(pixels + y * w * pixelSize, scratch);
    // The stored pixel shown at (0, y) of the upright image, and the step to the one at (x + 1, y).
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
    uint8_t* upright = converter_->passesThrough() ? scratch : gathered_.data();
    const uint8_t* in = pixels + (sy * w + sx) * pixelSize;
    const ptrdiff_t stride = step * static_cast<ptrdiff_t>(pixelSize);
    for (size_t x = 0; x < width_; ++x, in += stride)
        std::memcpy(upright + x * pixelSize, in, pixelSize);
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
