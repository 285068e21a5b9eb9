#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <algorithm>
#include <new>

namespace {

constexpr double kQuantizeTolerance = static_cast<double>(0.08f);

bool quantizeClose(const HSVColor& a, const HSVColor& b) {
    return isCloseToColor(a, b, kQuantizeTolerance, 0, false);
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

    std::vector<sortQuantizeColorEntry> bucket;
    for (uint32_t i = 0; i < kGridCount; ++i) {
        if (assigned[i]) continue;
        bucket.clear();
        const double seedWeight = WeightForPointOnEdge(i % kGridSide, i / kGridSide);
        bucket.push_back(sortQuantizeColorEntry{colorMap[i], i, seedWeight});
        weightMap[i] = seedWeight;
        assigned[i] = 1;
        for (uint32_t j = i + 1; j < kGridCount; ++j) {
            if (assigned[j] || !quantizeClose(colorMap[i], colorMap[j])) continue;
            sortQuantizeColorEntry entry{colorMap[j], j,
                                         WeightForPointOnEdge(j % kGridSide, j / kGridSide)};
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
