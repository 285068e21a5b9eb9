#include <ZVUIUtil/Utility/ColorClosenessInternal.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <algorithm>

namespace {

HSVColor freshRecord(const TRColor& color) {
    HSVColor record;
    record.FromTRColor(color);
    return record;
}

} // namespace

bool CompareSortColor(sortColorEntry a, sortColorEntry b) {
    return a.weight > b.weight;
}

void ImageAnalyzer::AddDominantColorEntryToSet(sortColorEntry& entry,
                                               std::vector<sortColorEntry>& list) {
    const HSVColor added = freshRecord(entry.color);
    for (sortColorEntry& member : list) {
        if (isCloseEnoughToColor(added, freshRecord(member.color))) {
            member.weight += entry.weight;
            return;
        }
    }
    list.push_back(entry);
}

std::vector<TRColor>& ImageAnalyzer::DominantColors() {
    if (!dominantColors.empty()) return dominantColors;
    // Called before the maps exist (outside the pipeline) there is nothing to rank.
    if (!colorMap || !weightMap) return dominantColors;
    // AddDominantColorEntryToSet over the seeds, with each colour's fresh record and the
    // luminance of its rebuilt colour made once (`records` and `rebuilt` run beside
    // `candidates`) instead of at each comparison.
    uint32_t seedCount = 0;
    for (uint32_t i = 0; i < kGridCount; ++i)
        seedCount += weightMap[i] >= 1;
    std::vector<sortColorEntry> candidates;
    std::vector<HSVColor> records;
    std::vector<double> rebuilt;
    candidates.reserve(seedCount);
    records.reserve(seedCount);
    rebuilt.reserve(seedCount);
    for (uint32_t i = 0; i < kGridCount; ++i) {
        if (weightMap[i] < 1) continue;
        const HSVColor& seed = colorMap[i];
        const sortColorEntry entry{
            weightMap[i], TRColor::CreateFromHSVDoubles(seed.hue, seed.saturation, seed.value),
            seed.luminance};
        const HSVColor added = freshRecord(entry.color);
        const double addedRebuilt = zvcolor::rebuiltLuminance(added);
        bool merged = false;
        for (size_t k = 0; k < candidates.size(); ++k) {
            if (zvcolor::isCloseEnough(added, addedRebuilt, records[k], rebuilt[k])) {
                candidates[k].weight += entry.weight;
                merged = true;
                break;
            }
        }
        if (!merged) {
            candidates.push_back(entry);
            records.push_back(added);
            rebuilt.push_back(addedRebuilt);
        }
    }
    if (candidates.empty()) return dominantColors;
    // Stable: colours of equal weight keep their scan order in every standard library.
    std::stable_sort(candidates.begin(), candidates.end(), CompareSortColor);
    dominantColors.reserve(candidates.size());
    dominantColorWeights.reserve(candidates.size());
    for (const sortColorEntry& candidate : candidates) {
        dominantColors.push_back(candidate.color);
        dominantColorWeights.push_back(candidate.weight);
    }
    return dominantColors;
}
