#include <ZVUIUtil/Utility/ImageAnalyzer.h>
#include <ZVUIUtil/Utility/ImageAnalyzerCloseness.h>

#include <algorithm>
#include <new>

namespace {

constexpr double kQuantizeTolerance = static_cast<double>(0.08f);

// isCloseToColor with the quantiser's tolerance and no grey shortcut.
bool quantizeClose(const HSVColor& a, const HSVColor& b) {
    return ImageAnalyzerDetail::isWithinTolerance(a, b, kQuantizeTolerance);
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

    // Every offered pixel is close to the seed, so the list keeps one entry; room for a few.
    std::vector<sortQuantizeColorEntry> bucket;
    bucket.reserve(4);
    for (uint32_t i = 0; i < kGridCount; ++i) {
        if (assigned[i]) continue;
        bucket.clear();
        const HSVColor seed = colorMap[i];
        bucket.push_back(sortQuantizeColorEntry{seed, i, weights[i]});
        weightMap[i] = weights[i];
        assigned[i] = 1;
        for (uint32_t j = i + 1; j < kGridCount; ++j) {
            if (assigned[j] || !quantizeClose(seed, colorMap[j])) continue;
            sortQuantizeColorEntry entry{colorMap[j], j, weights[j]};
            AddQuantizeColorEntryToSet(entry, bucket);
            assigned[j] = 1;
        }
        std::sort(bucket.begin(), bucket.end(), CompareQuantizeSortcolor);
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
