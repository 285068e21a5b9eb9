#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <algorithm>

bool CompareSortColor(sortColorEntry a, sortColorEntry b) {
    return a.weight > b.weight;
}

void ImageAnalyzer::AddDominantColorEntryToSet(sortColorEntry& entry,
                                               std::vector<sortColorEntry>& list) {
    HSVColor added;
    added.FromTRColor(entry.color);
    for (sortColorEntry& member : list) {
        HSVColor existing;
        existing.FromTRColor(member.color);
        if (isCloseEnoughToColor(added, existing)) {
            member.weight += entry.weight;
            return;
        }
    }
    list.push_back(entry);
}

std::vector<TRColor>& ImageAnalyzer::DominantColors() {
    if (!dominantColors.empty()) return dominantColors;
    std::vector<sortColorEntry> candidates;
    for (uint32_t i = 0; i < kGridCount; ++i) {
        if (weightMap[i] < 1) continue;
        const HSVColor& seed = colorMap[i];
        sortColorEntry entry{weightMap[i],
                             TRColor::CreateFromHSVDoubles(seed.hue, seed.saturation, seed.value),
                             seed.luminance};
        AddDominantColorEntryToSet(entry, candidates);
    }
    if (candidates.empty()) return dominantColors;
    std::sort(candidates.begin(), candidates.end(), CompareSortColor);
    dominantColors.reserve(candidates.size());
    dominantColorWeights.reserve(candidates.size());
    for (const sortColorEntry& candidate : candidates) {
        dominantColors.push_back(candidate.color);
        dominantColorWeights.push_back(candidate.weight);
    }
    return dominantColors;
}
