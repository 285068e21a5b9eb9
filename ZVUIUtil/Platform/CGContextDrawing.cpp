#include <ZVUIUtil/Platform/CGColorInternal.h>
#include <ZVUIUtil/Platform/CGColorMatching.h>
#include <ZVUIUtil/Platform/CGContextDrawingInternal.h>
#include <ZVUIUtil/Platform/CGContextInternal.h>
#include <ZVUIUtil/Platform/CGImageInternal.h>
#include <ZVUIUtil/Platform/ZVPixelLayout.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using zvdrawing::Tap;

// One destination pixel along an axis: its index, the fraction of it the rectangle covers, and the
// source pixels it reads with their weights (summing to 1).
struct AxisPixel {
    size_t index;
    double coverage;
    std::vector<Tap> taps;
};

// The destination pixels of the span [origin, origin + length) within [0, limit), and for each
// the source pixels of a source of `sourceLength` pixels stretched over the span.
std::vector<AxisPixel> buildAxis(double origin, double length, size_t sourceLength, size_t limit) {
    std::vector<AxisPixel> axis;
    const double end = origin + length;
    const double first = std::max(std::floor(origin), 0.0);
    const double last = std::min(std::ceil(end), static_cast<double>(limit));
    if (!(last > first)) return axis;
    const double scale = static_cast<double>(sourceLength) / length; // source pixels per pixel
    const auto maxIndex = static_cast<double>(sourceLength - 1);
    for (auto p = static_cast<size_t>(first); p < static_cast<size_t>(last); ++p) {
        const double lo = std::max(static_cast<double>(p), origin);
        const double hi = std::min(static_cast<double>(p) + 1.0, end);
        if (!(hi > lo)) continue;
        AxisPixel pixel{p, hi - lo, {}};
        if (scale >= 1.0) {
            const double a =
                std::clamp((lo - origin) * scale, 0.0, static_cast<double>(sourceLength));
            const double b =
                std::clamp((hi - origin) * scale, 0.0, static_cast<double>(sourceLength));
            double total = 0;
            for (double k = std::floor(a); k < b; k += 1.0) {
                const double w = std::min(b, k + 1.0) - std::max(a, k);
                if (w > 0) {
                    pixel.taps.push_back({static_cast<size_t>(std::min(k, maxIndex)), w});
                    total += w;
                }
            }
            if (total > 0)
                for (Tap& tap : pixel.taps)
                    tap.weight = tap.weight / total;
        } else {
            const double u = ((lo + hi) / 2.0 - origin) * scale - 0.5;
            const double k0 = std::floor(u);
            const double t = u - k0;
            const auto at = [&](double k) {
                return static_cast<size_t>(std::clamp(k, 0.0, maxIndex));
            };
            pixel.taps.push_back({at(k0), 1.0 - t});
            if (t > 0) pixel.taps.push_back({at(k0 + 1.0), t});
        }
        if (!pixel.taps.empty()) axis.push_back(std::move(pixel));
    }
    return axis;
}

// The sums of CGContextDrawImage: the SSE2 form where the target has SSE2.
void sumTaps(const std::vector<Tap>& taps, const uint8_t* row, double out[4]) {
#if defined(__SSE2__)
    zvdrawing::sumTapsSSE2(taps, row, out);
#else
    zvdrawing::sumTapsScalar(taps, row, out);
#endif
}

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

// Converts one stored image row into premultiplied RGBA bytes of the context's space.
class RowConverter {
public:
    RowConverter(CGImageRef image, CGColorSpaceRef target) : image_(image) {
        identity_ = CFEqual(image->space, target);
        if (!identity_)
            transform_ = ZVColorTransformGet(image->space, target, ZVColorPrecision::uint16);
        channels_ = CGColorSpaceGetNumberOfComponents(image->space);
        if (!identity_) {
            in_.resize(image->width * channels_);
            out_.resize(image->width * 3);
        }
    }

    // Row `y` converted: the stored row itself when it is already in the context's form, else
    // `rgba` (width × 4 bytes) filled with the conversion.
    const uint8_t* convert(size_t y, uint8_t* rgba) {
        const size_t w = image_->width, pixelSize = channels_ + 1;
        const uint8_t* row = image_->pixels->data() + y * w * pixelSize;
        if (identity_ && channels_ == 3) return row;
        if (!transform_) { // naive: grey replicated, RGB as it stands
            for (size_t x = 0; x < w; ++x) {
                const uint8_t* p = row + x * pixelSize;
                for (size_t i = 0; i < 3; ++i)
                    rgba[x * 4 + i] = p[channels_ == 1 ? 0 : i];
                rgba[x * 4 + 3] = p[channels_];
            }
            return rgba;
        }
        for (size_t x = 0; x < w; ++x) {
            const uint8_t* p = row + x * pixelSize;
            const unsigned a = p[channels_];
            for (size_t i = 0; i < channels_; ++i)
                in_[x * channels_ + i] =
                    a == 0 ? 0
                           : static_cast<uint16_t>(std::min(65535u, (p[i] * 65535u + a / 2) / a));
        }
        transform_->convert(in_.data(), out_.data(), w);
        for (size_t x = 0; x < w; ++x) {
            const unsigned a = row[x * pixelSize + channels_];
            for (size_t i = 0; i < 3; ++i)
                rgba[x * 4 + i] = static_cast<uint8_t>((out_[x * 3 + i] * a + 32767u) / 65535u);
            rgba[x * 4 + 3] = static_cast<uint8_t>(a);
        }
        return rgba;
    }

private:
    CGImageRef image_;
    bool identity_ = false;
    std::shared_ptr<const ZVColorTransform> transform_;
    size_t channels_ = 0;
    std::vector<uint16_t> in_;
    std::vector<uint16_t> out_;
};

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

// Fills with the general arithmetic; with `fast`, the wholly covered pixels of an opaque colour
// get one precomputed pixel, which is what the arithmetic gives them: their alpha is exactly 1
// (a product of coverages below 1 stays below 1), so nothing of the destination is kept.
void fillRect(CGContextRef context, CGRect rect, bool fast) {
    ZVPixelLayout layout;
    if (!context || !context->data || !ZVPixelLayoutFor(context->bitmapInfo, layout)) return;
    rect = standardized(rect);
    if (!usable(rect)) return;

    double rgb[3] = {0, 0, 0};
    double alpha = 1;
    if (CGColorRef color = context->fillColor) {
        colorInSpace(color, context->colorSpace, rgb);
        alpha = clamp01(color->components.back());
    }
    const auto composite = [&](uint8_t* pixel, double a) {
        compositeOver(pixel, layout, 255.0 * (clamp01(rgb[0]) * a), 255.0 * (clamp01(rgb[1]) * a),
                      255.0 * (clamp01(rgb[2]) * a), 255.0 * a);
    };
    const auto xs = buildAxis(rect.origin.x, rect.size.width, 1, context->width);
    const auto ys = buildAxis(rect.origin.y, rect.size.height, 1, context->height);
    const size_t n = xs.size();
    // The wholly covered columns [begin, end): all but partly covered end columns.
    size_t begin = 0, end = 0;
    std::vector<uint8_t> solidRow;
    if (fast && alpha == 1.0 && n > 0) {
        begin = xs[0].coverage == 1.0 ? 0 : 1;
        end = std::max(begin, xs[n - 1].coverage == 1.0 ? n : n - 1);
        for (size_t i = begin; i < end; ++i)
            if (xs[i].coverage != 1.0 || xs[i].index != xs[begin].index + (i - begin))
                begin = end = 0;
        uint8_t pixel[4] = {0, 0, 0, 0};
        composite(pixel, 1.0);
        solidRow.resize((end - begin) * 4);
        for (size_t i = 0; i < end - begin; ++i)
            std::memcpy(&solidRow[i * 4], pixel, 4);
    }
    for (const AxisPixel& y : ys) {
        uint8_t* row = context->data + y.index * context->bytesPerRow;
        const bool solid = y.coverage == 1.0 && end > begin;
        for (size_t i = 0; i < n; ++i) {
            if (solid && i == begin) {
                std::memcpy(row + xs[i].index * 4, solidRow.data(), solidRow.size());
                i = end - 1;
                continue;
            }
            composite(row + xs[i].index * 4, alpha * (xs[i].coverage * y.coverage));
        }
    }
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

// Composites converted source pixels one for one: what resampling gives when every tap has
// weight 1 and every coverage is 1 (sums of one term times 1, exact). An opaque source pixel
// replaces the destination, its channels in the context's order: runs of them are copied as they
// stand when the context keeps the stored order.
void drawUnscaled(CGContextRef context, const ZVPixelLayout& layout,
                  const std::vector<AxisPixel>& xs, const std::vector<AxisPixel>& ys,
                  RowConverter& converter, uint8_t* scratch) {
    const size_t n = xs.size(), first = xs[0].taps[0].index;
    const bool storedOrder =
        layout.red == 0 && layout.green == 1 && layout.blue == 2 && layout.alpha == 3;
    for (const AxisPixel& y : ys) {
        const uint8_t* source = converter.convert(y.taps[0].index, scratch) + first * 4;
        uint8_t* out = context->data + y.index * context->bytesPerRow + xs[0].index * 4;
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
}

void drawImage(CGContextRef context, CGRect rect, CGImageRef image, bool fast) {
    ZVPixelLayout layout;
    if (!context || !context->data || !image || !ZVPixelLayoutFor(context->bitmapInfo, layout))
        return;
    if (CGColorSpaceGetModel(context->colorSpace) != kCGColorSpaceModelRGB) return;
    rect = standardized(rect);
    if (!usable(rect)) return;

    const auto xs = buildAxis(rect.origin.x, rect.size.width, image->width, context->width);
    const auto ys = buildAxis(rect.origin.y, rect.size.height, image->height, context->height);
    if (xs.empty() || ys.empty()) return;

    RowConverter converter(image, context->colorSpace);
    if (fast && isUnitAxis(xs) && isUnitAxis(ys)) {
        std::vector<uint8_t> sourceRow(image->width * 4);
        drawUnscaled(context, layout, xs, ys, converter, sourceRow.data());
        return;
    }
    const size_t n = xs.size();
    // Horizontally resampled source rows, the two most recent kept (rows are met in order). A
    // row whose bytes equal those of the row made last has its values (the same arithmetic on
    // the same bytes): the even margins of a square version cost a comparison a row.
    struct Filtered {
        size_t row = SIZE_MAX;
        std::vector<uint8_t> converted;  // the converted row, unless the image's row is used
        const uint8_t* source = nullptr; // the row's bytes, valid while this entry holds it
        std::vector<double> values;
    };
    Filtered cache[2];
    size_t next = 0;
    const size_t rowBytes = image->width * 4;
    const auto filtered = [&](size_t sy) -> const std::vector<double>& {
        for (const Filtered& f : cache)
            if (f.row == sy) return f.values;
        Filtered& f = cache[next];
        const Filtered& last = cache[1 - next];
        next = 1 - next;
        f.converted.resize(rowBytes);
        f.source = converter.convert(sy, f.converted.data());
        f.row = sy;
        if (last.source && std::memcmp(f.source, last.source, rowBytes) == 0) {
            f.values = last.values;
            return f.values;
        }
        f.values.resize(n * 4);
        for (size_t i = 0; i < n; ++i) {
            sumTaps(xs[i].taps, f.source, &f.values[i * 4]);
        }
        return f.values;
    };

    std::vector<double> accumulated(n * 4);
    for (const AxisPixel& y : ys) {
        std::fill(accumulated.begin(), accumulated.end(), 0.0);
        for (const Tap& tap : y.taps) {
            const std::vector<double>& values = filtered(tap.index);
            for (size_t i = 0; i < n * 4; ++i)
                accumulated[i] += tap.weight * values[i];
        }
        uint8_t* row = context->data + y.index * context->bytesPerRow;
        for (size_t i = 0; i < n; ++i) {
            const double coverage = xs[i].coverage * y.coverage;
            const double* s = &accumulated[i * 4];
            compositeOver(row + xs[i].index * 4, layout, s[0] * coverage, s[1] * coverage,
                          s[2] * coverage, s[3] * coverage);
        }
    }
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
    drawImage(context, rect, image, true);
}

void zvdrawing::fillRectGeneral(CGContextRef context, CGRect rect) {
    fillRect(context, rect, false);
}

void zvdrawing::drawImageGeneral(CGContextRef context, CGRect rect, CGImageRef image) {
    drawImage(context, rect, image, false);
}

void zvdrawing::sumTapsScalar(const std::vector<Tap>& taps, const uint8_t* row, double out[4]) {
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    for (const Tap& tap : taps) {
        const uint8_t* p = row + tap.index * 4;
        for (size_t c = 0; c < 4; ++c)
            sum[c] += tap.weight * p[c];
    }
    std::copy(sum, sum + 4, out);
}

#if defined(__SSE2__)
void zvdrawing::sumTapsSSE2(const std::vector<Tap>& taps, const uint8_t* row, double out[4]) {
    const __m128i zero = _mm_setzero_si128();
    __m128d sum01 = _mm_setzero_pd(), sum23 = _mm_setzero_pd();
    for (const Tap& tap : taps) {
        int bytes = 0;
        std::memcpy(&bytes, row + tap.index * 4, 4);
        const __m128i channels =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
        const __m128d weight = _mm_set1_pd(tap.weight);
        sum01 = _mm_add_pd(sum01, _mm_mul_pd(weight, _mm_cvtepi32_pd(channels)));
        sum23 = _mm_add_pd(sum23,
                           _mm_mul_pd(weight, _mm_cvtepi32_pd(_mm_shuffle_epi32(channels, 0xEE))));
    }
    _mm_storeu_pd(out, sum01);
    _mm_storeu_pd(out + 2, sum23);
}
#endif
