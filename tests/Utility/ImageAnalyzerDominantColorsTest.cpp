/*
 * Checks how the weighted buckets of the colour grid become the sorted list of dominant colours.
 * The tests fill colorMap and weightMap directly, then call DominantColors, which scans the grid
 * in index order, merges close colours, sums their weights and sorts the heaviest first. The list
 * and its parallel dominantColorWeights stay in the analyzer and are reused by later calls, so the
 * maps must be complete before the first one. The closeness test, the merge helper and the sort
 * comparison are also checked on their own.
 */
#include <ZVUIUtil/Utility/ColorClosenessInternal.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Passing through TRColor also fills in the luminance, which the near-black test reads. The other
// fields are computed back from the rebuilt colour, so they can differ from the arguments in the
// last bits.
HSVColor hsv(double hue, double saturation, double value) {
    HSVColor record;
    record.FromTRColor(TRColor::CreateFromHSVDoubles(hue, saturation, value));
    return record;
}

// An analyzer with the given seeds (grid index, colour, bucket weight) and 0 everywhere else.
struct Seed {
    uint32_t index;
    HSVColor color;
    double weight;
};

// The trailing parentheses zero both arrays, and a weight of 0 means that the point is no seed.
// The analyzer owns the arrays, and the list returned by DominantColors lives inside it, so
// callers must keep the pointer while they read the list.
std::unique_ptr<ImageAnalyzer> analyzerWithSeeds(const std::vector<Seed>& seeds) {
    auto analyzer = std::make_unique<ImageAnalyzer>();
    analyzer->colorMap.reset(new HSVColor[ImageAnalyzer::kColorMapCount]());
    analyzer->weightMap.reset(new double[ImageAnalyzer::kGridCount]());
    for (const Seed& seed : seeds) {
        analyzer->colorMap[seed.index] = seed.color;
        analyzer->weightMap[seed.index] = seed.weight;
    }
    return analyzer;
}

// The list carries colours made from a record's hue, saturation and value, so expected colours are
// made the same way.
TRColor rebuilt(const HSVColor& c) {
    return TRColor::CreateFromHSVDoubles(c.hue, c.saturation, c.value);
}

// The merge's closeness test with the rebuilt colours' luminances made once answers as the
// test written out, rebuilding both colours at each comparison, over every pair of a set of
// greys, near-blacks and colours of 8-bit pixels, as the merge meets them.
TEST(ImageAnalyzerDominantColors, CloseEnoughFromLuminancesMadeOnceIsTheTestWrittenOut) {
    // Widens the float constants exactly, so that the limits here do not differ from 0.05f,
    // 0.015f, 1.66f and 0.07f.
    const auto f32 = [](float x) { return static_cast<double>(x); };
    // Two greys or two near-blacks are close when their contrast is at most 1.66, whatever their
    // hues. If that does not settle it, the ordinary 0.07 tolerance decides.
    const auto writtenOut = [&](const HSVColor& a, const HSVColor& b) {
        const bool greys = a.saturation < f32(0.05f) && b.saturation < f32(0.05f);
        const bool nearBlacks = a.luminance < f32(0.015f) && b.luminance < f32(0.015f);
        if ((greys || nearBlacks) && rebuilt(a).GetContrastWithColor(rebuilt(b)) <= f32(1.66f))
            return true;
        return zvcolor::isWithinTolerance(a, b, f32(0.07f));
    };
    std::vector<HSVColor> records;
    const auto add = [&](int r, int g, int b) { // the record of the rebuilt colour, as merged
        const TRHSVColor pixel = TRColor(r / 255.0, g / 255.0, b / 255.0).GetHSVColor();
        records.push_back(hsv(pixel.hue, pixel.saturation, pixel.value));
    };
    // 86 greys, 216 colours from six levels per channel and 27 near-blacks make 329 records. The
    // loops below compare them in both orders and with themselves, 108,241 pairs in total.
    for (int k = 0; k < 256; k += 3)
        add(k, k, k);
    for (int r = 0; r < 256; r += 51)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 51)
                add(r, g, b);
    for (int r = 0; r < 24; r += 8)
        for (int g = 0; g < 24; g += 8)
            for (int b = 0; b < 24; b += 8)
                add(r + 1, g, b + 2);
    std::vector<double> luminances;
    for (const HSVColor& record : records)
        luminances.push_back(zvcolor::rebuiltLuminance(record));
    // Counts the pairs that only the contrast rule makes close. Without such pairs the comparison
    // would pass even if that rule had no effect.
    size_t shortcuts = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        for (size_t j = 0; j < records.size(); ++j) {
            const bool expected = writtenOut(records[i], records[j]);
            ASSERT_EQ(zvcolor::isCloseEnough(records[i], luminances[i], records[j], luminances[j]),
                      expected)
                << i << " " << j;
            ASSERT_EQ(isCloseEnoughToColor(records[i], records[j]), expected) << i << " " << j;
            shortcuts +=
                expected && !zvcolor::isWithinTolerance(records[i], records[j], f32(0.07f));
        }
    }
    EXPECT_GT(shortcuts, 0u); // the shortcut decides some pairs
}

TEST(ImageAnalyzerDominantColors, MergesAndSortsTheSeeds) {
    struct Case {
        const char* name;
        std::vector<Seed> seeds;
        std::vector<size_t> colorsFromSeeds; // seed position whose colour each entry carries
        std::vector<double> weights;
    };
    // The greys differ by 0.10 in value, more than 0.07, so only the contrast rule can join them:
    // their luminances are about 0.010 and 0.033, and 0.083 / 0.060 is about 1.4.
    const HSVColor grey10 = hsv(0, 0, 0.10), grey20 = hsv(0, 0, 0.20);
    const HSVColor blue40 = hsv(0.6, 0.5, 0.4), blue60 = hsv(0.6, 0.5, 0.6);
    const HSVColor black1 = hsv(0.1, 0.9, 0.02), black2 = hsv(0.7, 0.9, 0.06);
    const HSVColor red = hsv(0, 1, 1);
    // A merged entry keeps the colour of the seed met first, even if a later one is heavier: 10
    // and 30 give 40 with the first colour. Sorting comes after merging, so greys of 1 and 3 add
    // up to 4 and still rank behind red at 5. A weight of exactly 1 counts as a seed, 0.999 does
    // not.
    const Case cases[] = {
        {"one bucket", {{0, red, 501.5}}, {0}, {501.5}},
        {"dark greys merge into the first", {{0, grey10, 10}, {5, grey20, 30}}, {0}, {40}},
        {"same hue, values 0.4 and 0.6 stay apart",
         {{0, blue40, 10}, {5, blue60, 30}},
         {1, 0},
         {30, 10}},
        {"near-blacks of any hue merge", {{3, black1, 2}, {7, black2, 4}}, {0}, {6}},
        {"grey and colour stay apart, heaviest first",
         {{0, grey10, 1}, {1, red, 5}, {2, grey20, 3}},
         {1, 0},
         {5, 4}},
        {"weights below 1 are not seeds", {{0, red, 0.999}, {9, grey10, 1}}, {1}, {1}},
    };
    for (const Case& c : cases) {
        auto analyzer = analyzerWithSeeds(c.seeds);
        const std::vector<TRColor>& colors = analyzer->DominantColors();
        ASSERT_EQ(colors.size(), c.colorsFromSeeds.size()) << c.name;
        EXPECT_EQ(analyzer->dominantColorWeights, c.weights) << c.name;
        for (size_t k = 0; k < colors.size(); ++k)
            EXPECT_EQ(colors[k], rebuilt(c.seeds[c.colorsFromSeeds[k]].color)) << c.name << k;
    }
}

// Forty colours that never merge (each differs from every other by at least 0.2 in hue, value or
// saturation), weighing 3 and 2 in turn: the sort must keep equal weights in scan order, which an
// unstable sort over this many entries does not, and which differs between standard libraries.
TEST(ImageAnalyzerDominantColors, EqualWeightsKeepTheirScanOrder) {
    std::vector<Seed> seeds;
    // Hue and saturation repeat after ten seeds, and each group of ten has its own value from 0.3
    // to 0.9, so no two seeds are alike. The largest index is 39 * 7 = 273, inside the grid.
    for (uint32_t k = 0; k < 40; ++k)
        seeds.push_back({k * 7, hsv(0.2 * (k % 5), k % 2 ? 0.4 : 1.0, 0.3 + 0.2 * ((k / 10) % 4)),
                         k % 2 ? 2.0 : 3.0});
    auto analyzer = analyzerWithSeeds(seeds);
    const std::vector<TRColor>& colors = analyzer->DominantColors();
    ASSERT_EQ(colors.size(), seeds.size());
    for (size_t k = 0; k < colors.size(); ++k) {
        // Even seeds weigh 3 and fill entries 0 to 19. Entry 23, for example, is seed 2 * 3 + 1 =
        // 7.
        const size_t seed = k < 20 ? 2 * k : 2 * (k - 20) + 1; // the 3s, then the 2s, each in order
        EXPECT_EQ(colors[k], rebuilt(seeds[seed].color)) << "entry " << k;
        EXPECT_EQ(analyzer->dominantColorWeights[k], seeds[seed].weight) << "entry " << k;
    }
}

TEST(ImageAnalyzerDominantColors, IsComputedOnce) {
    auto analyzer = analyzerWithSeeds({{0, hsv(0.3, 1, 1), 7}});
    const std::vector<TRColor>* first = &analyzer->DominantColors();
    // A second scan would drop the first seed and find a new one of weight 50. The same address
    // and the old weight show that no scan took place.
    analyzer->weightMap[0] = 0;
    analyzer->weightMap[1] = 50;
    EXPECT_EQ(&analyzer->DominantColors(), first);
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(analyzer->dominantColorWeights, std::vector<double>{7});
}

TEST(ImageAnalyzerDominantColors, NoSeedsGiveAnEmptyList) {
    auto analyzer = analyzerWithSeeds({});
    EXPECT_TRUE(analyzer->DominantColors().empty());
    EXPECT_TRUE(analyzer->dominantColorWeights.empty());
}

TEST(ImageAnalyzerDominantColors, AddEntryKeepsTheListEntrysColour) {
    ImageAnalyzer analyzer;
    std::vector<sortColorEntry> list;
    // The last field is the luminance, given by hand here so that the test can tell which entry's
    // value survives the merge.
    sortColorEntry dark{2, rebuilt(hsv(0, 0, 0.10)), 0.25};
    sortColorEntry darker{3, rebuilt(hsv(0, 0, 0.12)), 0.5};
    sortColorEntry white{4, TRColor::kWhite, 1};
    analyzer.AddDominantColorEntryToSet(dark, list);
    analyzer.AddDominantColorEntryToSet(white, list);
    // The list already holds a close dark entry, so this adds 3 to its 2 and leaves the colour and
    // the 0.25 alone. White keeps its own entry.
    analyzer.AddDominantColorEntryToSet(darker, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].weight, 5.0);
    EXPECT_EQ(list[0].color, dark.color);
    EXPECT_EQ(list[0].luminance, 0.25);
    EXPECT_EQ(list[1].weight, 4.0);
}

TEST(ImageAnalyzerDominantColors, CompareIsStrictlyHeavierFirst) {
    const sortColorEntry light{1.0, TRColor::kWhite, 0};
    const sortColorEntry heavy{2.0, TRColor::kBlack, 0};
    // Equal weights must compare false, since a standard sort requires a strict ordering.
    EXPECT_TRUE(CompareSortColor(heavy, light));
    EXPECT_FALSE(CompareSortColor(light, heavy));
    EXPECT_FALSE(CompareSortColor(light, light));
}

} // namespace
