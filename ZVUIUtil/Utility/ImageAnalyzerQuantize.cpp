#include <ZVUIUtil/Utility/ColorClosenessInternal.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// isCloseToColor with the quantiser's tolerance and no grey shortcut.
bool quantizeClose(const HSVColor& a, const HSVColor& b) {
    return zvcolor::isWithinTolerance(a, b, zvcolor::kQuantizeTolerance);
}

} // namespace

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

    // The pair tests in structure-of-arrays form, branch-free so that they vectorise: the same
    // comparisons as isWithinTolerance on the same values (a wrapped hue is hue + 1 below the
    // tolerance, as the test makes it), so the same answers.
    double saturations[kGridCount], values[kGridCount], hues[kGridCount], wrappedHues[kGridCount];
    for (uint32_t i = 0; i < kGridCount; ++i) {
        saturations[i] = colorMap[i].saturation;
        values[i] = colorMap[i].value;
        hues[i] = colorMap[i].hue;
        wrappedHues[i] = hues[i] < zvcolor::kQuantizeTolerance ? hues[i] + 1 : hues[i];
    }
    uint8_t close[kGridCount];

    // Every offered pixel is close to the seed, so the list keeps one entry; room for a few.
    std::vector<sortQuantizeColorEntry> bucket;
    bucket.reserve(4);
    for (uint32_t i = 0; i < kGridCount; ++i) {
        if (assigned[i]) continue;
        bucket.clear();
        bucket.push_back(sortQuantizeColorEntry{colorMap[i], i, weights[i]});
        weightMap[i] = weights[i];
        assigned[i] = 1;
        const double s = saturations[i], v = values[i], h = hues[i], wh = wrappedHues[i];
        for (uint32_t j = i + 1; j < kGridCount; ++j) {
            const bool near = (std::fabs(s - saturations[j]) <= zvcolor::kQuantizeTolerance) &
                              (std::fabs(v - values[j]) <= zvcolor::kQuantizeTolerance) &
                              ((std::fabs(h - hues[j]) <= zvcolor::kQuantizeTolerance) |
                               (std::fabs(wh - wrappedHues[j]) <= zvcolor::kQuantizeTolerance));
            close[j] = static_cast<uint8_t>(near & (assigned[j] == 0));
        }
        for (uint32_t j = i + 1; j < kGridCount; ++j) {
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
