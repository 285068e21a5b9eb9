/*
 * Resamples rows of four-byte pixels by weighted sums. buildAxis turns a destination span into
 * pixels, each with its coverage and the source taps that make it up; tapRunOf finds the tap lists
 * that are consecutive with equal inner weights; sumColumns applies the lists to a source row for
 * the columns asked for. The scalar, SSE2 and AVX2 paths add each channel's products in tap order,
 * starting from zero, so a change to the order in one must be made in the others.
 */
#include <ZVUIUtil/Platform/ZVResamplingInternal.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(ZVUI_DRAWING_AVX2)
#include <immintrin.h>
#endif

using zvdrawing::AxisPixel;
using zvdrawing::Tap;
using zvdrawing::TapRun;

void zvdrawing::sumTaps(const std::vector<Tap>& taps, const uint8_t* row, double out[4]) {
#if defined(__SSE2__)
    sumTapsSSE2(taps, row, out);
#else
    sumTapsScalar(taps, row, out);
#endif
}

// Source pixels are spread evenly over origin to origin + length, and only destination pixels
// within 0 to limit are kept. With origin 0.5, length 2 and 4 source pixels the scale is 2: pixel
// 0 has coverage 0.5 and tap 0, pixel 1 has coverage 1 and taps 1 and 2 at 0.5 each, pixel 2 has
// coverage 0.5 and tap 3.
std::vector<zvdrawing::AxisPixel> zvdrawing::buildAxis(double origin, double length,
                                                       size_t sourceLength, size_t limit) {
    std::vector<AxisPixel> axis;
    const double end = origin + length;
    const double first = std::max(std::floor(origin), 0.0);
    const double last = std::min(std::ceil(end), static_cast<double>(limit));
    // The negated test also returns the empty axis when a bound is NaN.
    if (!(last > first)) return axis;
    const double scale = static_cast<double>(sourceLength) / length; // source pixels per pixel
    // Needs a source length of at least 1, as 0 would wrap around.
    const auto maxIndex = static_cast<double>(sourceLength - 1);
    // Room made once for the pixels and for each pixel's taps, rather than grown tap by tap.
    axis.reserve(static_cast<size_t>(last - first));
    for (auto p = static_cast<size_t>(first); p < static_cast<size_t>(last); ++p) {
        const double lo = std::max(static_cast<double>(p), origin);
        const double hi = std::min(static_cast<double>(p) + 1.0, end);
        // The part of pixel p inside the span; its length becomes the coverage.
        if (!(hi > lo)) continue;
        AxisPixel pixel{p, hi - lo, {}};
        // Shrinking or same size: average the source pixels under the destination pixel, each
        // weighted by the length of its overlap with a to b.
        if (scale >= 1.0) {
            const double a =
                std::clamp((lo - origin) * scale, 0.0, static_cast<double>(sourceLength));
            const double b =
                std::clamp((hi - origin) * scale, 0.0, static_cast<double>(sourceLength));
            double total = 0;
            pixel.taps.reserve(static_cast<size_t>(std::ceil(b) - std::floor(a)));
            for (double k = std::floor(a); k < b; k += 1.0) {
                const double w = std::min(b, k + 1.0) - std::max(a, k);
                if (w > 0) {
                    pixel.taps.push_back({static_cast<size_t>(std::min(k, maxIndex)), w});
                    total += w;
                }
            }
            // Weights are made to sum to 1, so a partly covered edge pixel keeps its full colour
            // and only its coverage records the missing part.
            if (total > 0)
                for (Tap& tap : pixel.taps)
                    tap.weight = tap.weight / total;
        } else {
            // Enlarging: blend the two source pixels whose centres lie around the middle of the
            // covered part. For 2 source pixels over length 4, pixel 1 has its middle at 1.5, so u
            // = 0.25 and taps 0 and 1 get 0.75 and 0.25.
            const double u = ((lo + hi) / 2.0 - origin) * scale - 0.5;
            const double k0 = std::floor(u);
            const double t = u - k0;
            // Past either end the edge pixel repeats, so both taps can name the same index; in
            // that example pixel 0 has u = -0.25 and takes tap 0 twice, at 0.25 and 0.75.
            const auto at = [&](double k) {
                return static_cast<size_t>(std::clamp(k, 0.0, maxIndex));
            };
            pixel.taps.reserve(2);
            pixel.taps.push_back({at(k0), 1.0 - t});
            if (t > 0) pixel.taps.push_back({at(k0 + 1.0), t});
        }
        if (!pixel.taps.empty()) axis.push_back(std::move(pixel));
    }
    return axis;
}

// The sums are left unrounded, one double for each channel in memory order.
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
// Two channels fit in a register of doubles, so the four are summed as two pairs.
void zvdrawing::sumTapsSSE2(const std::vector<Tap>& taps, const uint8_t* row, double out[4]) {
    const __m128i zero = _mm_setzero_si128();
    __m128d sum01 = _mm_setzero_pd(), sum23 = _mm_setzero_pd();
    for (const Tap& tap : taps) {
        int bytes = 0;
        std::memcpy(&bytes, row + tap.index * 4, 4);
        // Interleaving with zeroes twice widens each byte to a 32-bit integer.
        const __m128i channels =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
        const __m128d weight = _mm_set1_pd(tap.weight);
        sum01 = _mm_add_pd(sum01, _mm_mul_pd(weight, _mm_cvtepi32_pd(channels)));
        // The conversion reads only the low two integers, so the shuffle first moves channels 2
        // and 3 down.
        sum23 = _mm_add_pd(sum23,
                           _mm_mul_pd(weight, _mm_cvtepi32_pd(_mm_shuffle_epi32(channels, 0xEE))));
    }
    _mm_storeu_pd(out, sum01);
    _mm_storeu_pd(out + 2, sum23);
}
#endif

// Describes a tap list by its first index, its count and three weights, so that sumRuns need not
// read the list. Shrinking 5 source pixels to 2 gives pixel 0 the weights 0.4, 0.4 and 0.2 on taps
// 0 to 2: a run with first weight 0.4, interior 0.4 and last 0.2.
zvdrawing::TapRun zvdrawing::tapRunOf(const std::vector<Tap>& taps) {
    TapRun run;
    // A run needs separate first and last taps; sumRuns takes 2 from the count, which would wrap
    // for a shorter list.
    if (taps.size() < 2) return run;
    for (size_t k = 0; k < taps.size(); ++k) {
        if (taps[k].index != taps[0].index + k) return run;
        // Compared exactly, since one interior weight stands in for them all and a near match
        // would change the sum.
        if (k > 1 && k + 1 < taps.size() && taps[k].weight != taps[1].weight) return run;
    }
    run.isRun = true;
    run.first = taps[0].index;
    run.count = taps.size();
    run.firstWeight = taps[0].weight;
    run.interiorWeight = taps.size() > 2 ? taps[1].weight : 0.0;
    run.lastWeight = taps.back().weight;
    return run;
}

// Both runs and out are indexed like axis, not by position in columns: the sum for column i goes
// to out + i * 4, and entries for columns not listed are left alone.
void zvdrawing::sumColumns(const std::vector<AxisPixel>& axis,
                           [[maybe_unused]] const std::vector<TapRun>& runs,
                           const std::vector<size_t>& columns, const uint8_t* row, double* out) {
#if defined(ZVUI_DRAWING_AVX2)
    // The processor is asked once; the AVX2 functions may run only after this says yes.
    static const bool avx2 = hasAVX2();
    if (avx2) {
        sumColumnsAVX2(axis, runs, columns, row, out);
        return;
    }
#endif
    for (const size_t i : columns)
        sumTaps(axis[i].taps, row, out + i * 4);
}

#if defined(ZVUI_DRAWING_AVX2)
bool zvdrawing::hasAVX2() {
    return __builtin_cpu_supports("avx2");
}

namespace {

// A weight times the four channels of one pixel.
__attribute__((target("avx2"))) inline __m256d times(__m256d weight, const uint8_t* pixel) {
    int bytes = 0;
    std::memcpy(&bytes, pixel, 4);
    return _mm256_mul_pd(weight, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes))));
}

__attribute__((target("avx2"))) inline __m256d tapProduct(const Tap& tap, const uint8_t* row) {
    return times(_mm256_set1_pd(tap.weight), row + tap.index * 4);
}

// Reads index and weight from each tap, so it also serves lists that are not runs.
__attribute__((target("avx2"))) inline __m256d sumTapsWide(const std::vector<Tap>& taps,
                                                           const uint8_t* row) {
    __m256d sum = _mm256_setzero_pd();
    for (const Tap& tap : taps)
        sum = _mm256_add_pd(sum, tapProduct(tap, row));
    return sum;
}

// Four runs side by side, so that four chains of additions overlap: each the first tap, the
// interior taps in order, the last tap.
__attribute__((target("avx2"))) void sumRuns(const TapRun* const runs[4], const uint8_t* row,
                                             __m256d sums[4]) {
    __m256d interior[4];
    const uint8_t* pixels[4];
    size_t common = SIZE_MAX;
    for (size_t c = 0; c < 4; ++c) {
        pixels[c] = row + runs[c]->first * 4;
        // Added to 0 as sumTapsScalar's sum starts from 0: the same operations in the same order.
        sums[c] = _mm256_add_pd(_mm256_setzero_pd(),
                                times(_mm256_set1_pd(runs[c]->firstWeight), pixels[c]));
        interior[c] = _mm256_set1_pd(runs[c]->interiorWeight);
        // The number of interior taps that all four runs have: counts of 5, 6, 5 and 7 give 3.
        common = std::min(common, runs[c]->count - 2);
    }
    for (size_t k = 1; k <= common; ++k) {
        sums[0] = _mm256_add_pd(sums[0], times(interior[0], pixels[0] + k * 4));
        sums[1] = _mm256_add_pd(sums[1], times(interior[1], pixels[1] + k * 4));
        sums[2] = _mm256_add_pd(sums[2], times(interior[2], pixels[2] + k * 4));
        sums[3] = _mm256_add_pd(sums[3], times(interior[3], pixels[3] + k * 4));
    }
    // Each run finishes alone: the interior taps past the common ones, then the last tap. With
    // counts 5, 6, 5 and 7 the second still adds tap 4 and the fourth taps 4 and 5 before their
    // last.
    for (size_t c = 0; c < 4; ++c) {
        const size_t last = runs[c]->count - 1;
        for (size_t k = common + 1; k < last; ++k)
            sums[c] = _mm256_add_pd(sums[c], times(interior[c], pixels[c] + k * 4));
        sums[c] = _mm256_add_pd(sums[c],
                                times(_mm256_set1_pd(runs[c]->lastWeight), pixels[c] + last * 4));
    }
}

} // namespace

// Four pixels' sums side by side, so that four chains of additions overlap; each pixel's own
// multiplications and additions keep their order.
__attribute__((target("avx2"))) void zvdrawing::sumColumnsAVX2(const std::vector<AxisPixel>& axis,
                                                               const std::vector<TapRun>& runs,
                                                               const std::vector<size_t>& columns,
                                                               const uint8_t* row, double* out) {
    size_t j = 0;
    for (; j + 4 <= columns.size(); j += 4) {
        const size_t* group = &columns[j];
        __m256d sums[4];
        // One list that is not a run sends the whole group down the general path.
        if (runs[group[0]].isRun && runs[group[1]].isRun && runs[group[2]].isRun &&
            runs[group[3]].isRun) {
            const TapRun* const four[4] = {&runs[group[0]], &runs[group[1]], &runs[group[2]],
                                           &runs[group[3]]};
            sumRuns(four, row, sums);
        } else {
            for (size_t c = 0; c < 4; ++c)
                sums[c] = sumTapsWide(axis[group[c]].taps, row);
        }
        for (size_t c = 0; c < 4; ++c)
            _mm256_storeu_pd(out + group[c] * 4, sums[c]);
    }
    // The up to three columns left over from the groups of four.
    for (; j < columns.size(); ++j)
        _mm256_storeu_pd(out + columns[j] * 4, sumTapsWide(axis[columns[j]].taps, row));
}
#endif
