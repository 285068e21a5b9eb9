#include <ZVUIUtil/Utility/ColorClosenessInternal.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>
#include <ZVUIUtil/Utility/ImageAnalyzerQuantizeInternal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// isCloseToColor with the quantiser's tolerance and no grey shortcut.
bool quantizeClose(const HSVColor& a, const HSVColor& b) {
    return zvcolor::isWithinTolerance(a, b, zvcolor::kQuantizeTolerance);
}

// markClose's loop, compiled into each form: subtractions, absolute values and comparisons only,
// which round alike in every instruction set, so every form gives the same answers.
[[gnu::always_inline]] inline void markCloseBody(const zvquantize::GridArrays& grid, uint32_t seed,
                                                 uint32_t count, const uint8_t* assigned,
                                                 uint8_t* close) {
    // The arrays do not overlap `close`: said, so that the loop vectorises.
    const double* __restrict saturations = grid.saturations;
    const double* __restrict values = grid.values;
    const double* __restrict hues = grid.hues;
    const double* __restrict wrappedHues = grid.wrappedHues;
    const uint8_t* __restrict unassigned = assigned;
    uint8_t* __restrict out = close;
    const double s = saturations[seed], v = values[seed], h = hues[seed], wh = wrappedHues[seed];
    for (uint32_t j = seed + 1; j < count; ++j) {
        const bool near = (std::fabs(s - saturations[j]) <= zvcolor::kQuantizeTolerance) &
                          (std::fabs(v - values[j]) <= zvcolor::kQuantizeTolerance) &
                          ((std::fabs(h - hues[j]) <= zvcolor::kQuantizeTolerance) |
                           (std::fabs(wh - wrappedHues[j]) <= zvcolor::kQuantizeTolerance));
        out[j] = static_cast<uint8_t>(near & (unassigned[j] == 0));
    }
}

} // namespace

void zvquantize::markCloseBaseline(const GridArrays& grid, uint32_t seed, uint32_t count,
                                   const uint8_t* assigned, uint8_t* close) {
    markCloseBody(grid, seed, count, assigned, close);
}

#if defined(ZVUI_QUANTIZE_AVX2)
bool zvquantize::hasAVX2() {
    return __builtin_cpu_supports("avx2");
}

__attribute__((target("avx2"))) void zvquantize::markCloseAVX2(const GridArrays& grid,
                                                               uint32_t seed, uint32_t count,
                                                               const uint8_t* assigned,
                                                               uint8_t* close) {
    markCloseBody(grid, seed, count, assigned, close);
}
#endif

void zvquantize::markClose(const GridArrays& grid, uint32_t seed, uint32_t count,
                           const uint8_t* assigned, uint8_t* close) {
#if defined(ZVUI_QUANTIZE_AVX2)
    static const bool avx2 = hasAVX2();
    if (avx2) return markCloseAVX2(grid, seed, count, assigned, close);
#endif
    markCloseBaseline(grid, seed, count, assigned, close);
}

bool CompareQuantizeSortcolor(sortQuantizeColorEntry a, sortQuantizeColorEntry b) {
    return a.weight > b.weight;
}

void ImageAnalyzer::AddQuantizeColorEntryToSet(sortQuantizeColorEntry& entry,
                                               std::vector<sortQuantizeColorEntry>& list) {
    for (sortQuantizeColorEntry& member : list) {
        if (quantizeClose(entry.color, member.color)) {
            member.weight += entry.weight;
            return;
        }
    }
    list.push_back(entry);
}

bool ImageAnalyzer::QuantizeColorMaps() {
    weightMap.reset(new (std::nothrow) double[kGridCount]());
    if (!weightMap) return false;
    std::unique_ptr<uint8_t[]> assigned(new (std::nothrow) uint8_t[kGridCount]());
    if (!assigned) return false;

    double weights[kGridCount];
    for (uint32_t i = 0; i < kGridCount; ++i)
        weights[i] = WeightForPointOnEdge(i % kGridSide, i / kGridSide);

    // The pair tests in structure-of-arrays form (markClose).
    double saturations[kGridCount], values[kGridCount], hues[kGridCount], wrappedHues[kGridCount];
    for (uint32_t i = 0; i < kGridCount; ++i) {
        saturations[i] = colorMap[i].saturation;
        values[i] = colorMap[i].value;
        hues[i] = colorMap[i].hue;
        wrappedHues[i] = hues[i] < zvcolor::kQuantizeTolerance ? hues[i] + 1 : hues[i];
    }
    const zvquantize::GridArrays grid{saturations, values, hues, wrappedHues};
    // Padded to whole words, so that the words of pixels without a close one are skipped whole.
    uint8_t close[kGridCount + 8] = {};

    // Every offered pixel is close to the seed, so the list keeps one entry; room for a few.
    std::vector<sortQuantizeColorEntry> bucket;
    bucket.reserve(4);
    for (uint32_t i = 0; i < kGridCount; ++i) {
        if (assigned[i]) continue;
        bucket.clear();
        bucket.push_back(sortQuantizeColorEntry{colorMap[i], i, weights[i]});
        weightMap[i] = weights[i];
        assigned[i] = 1;
        zvquantize::markClose(grid, i, kGridCount, assigned.get(), close);
        for (uint32_t j = i + 1; j < kGridCount; ++j) {
            if (j % 8 == 0) {
                uint64_t word = 0;
                std::memcpy(&word, close + j, 8);
                if (word == 0) {
                    j += 7;
                    continue;
                }
            }
            if (!close[j]) continue;
            sortQuantizeColorEntry entry{colorMap[j], j, weights[j]};
            AddQuantizeColorEntryToSet(entry, bucket);
            assigned[j] = 1;
        }
        // Stable, so that the heaviest colour and the order of the sum do not depend on the
        // standard library; a single colour needs no sort (nor the sort's buffer).
        if (bucket.size() > 1)
            std::stable_sort(bucket.begin(), bucket.end(), CompareQuantizeSortcolor);
        const sortQuantizeColorEntry& first = bucket.front();
        double total = first.weight;
        for (size_t k = 1; k < bucket.size(); ++k) {
            assigned[bucket[k].index] = 1;
            total += bucket[k].weight;
            colorMap[bucket[k].index] = colorMap[first.index];
        }
        weightMap[first.index] = total;
    }
    return true;
}
