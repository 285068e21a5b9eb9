/*
 * Checks how the 400 grid colours are grouped into weighted buckets. QuantizeColorMaps walks the
 * grid in index order; a pixel not yet assigned becomes a seed and takes in the later unassigned
 * pixels close to it. The summed position weights of a bucket go into weightMap at the seed's
 * index, the other entries are 0, and the colour map is only read. The first test compares the
 * fast pair scans with the plain tolerance test; the rest cover bucket sums, closeness limits and
 * the list helpers.
 */
#include <ZVUIUtil/Utility/ColorClosenessInternal.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>
#include <ZVUIUtil/Utility/ImageAnalyzerQuantizeInternal.h>

#include "support/AnalysisBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sets the three fields directly, with no trip through a colour, so values on the tolerance
// boundary keep their exact bits. Luminance is not set, as the closeness cases here turn on hue,
// saturation and value.
HSVColor hsv(double hue, double saturation, double value) {
    HSVColor record;
    record.hue = hue;
    record.saturation = saturation;
    record.value = value;
    return record;
}

// An analyzer whose colour map holds `fill` everywhere but at the given indices.
struct MapFixture {
    ImageAnalyzer analyzer;
    explicit MapFixture(HSVColor fill) {
        analyzer.colorMap.reset(new HSVColor[ImageAnalyzer::kColorMapCount]());
        for (uint32_t i = 0; i < ImageAnalyzer::kGridCount; ++i)
            analyzer.colorMap[i] = fill;
    }
    // Grid indices run row by row, 20 to a row: index 47 is column 7 of row 2.
    double weight(uint32_t i) { return analyzer.WeightForPointOnEdge(i % 20, i / 20); }
    // Call this only after QuantizeColorMaps, because the fixture itself fills just the colour
    // map. Position weights are at least 1, so a seed's sum cannot be 0 and be overlooked.
    std::vector<uint32_t> seeds() const {
        std::vector<uint32_t> result;
        for (uint32_t i = 0; i < ImageAnalyzer::kGridCount; ++i)
            if (analyzer.weightMap[i] != 0) result.push_back(i);
        return result;
    }
};

// Every form of the quantiser's pair scan answers as isWithinTolerance over records whose
// saturations, values and hues differ by the tolerance exactly, by a step more or less, and
// across the hue's wrap, with some records already assigned.
TEST(ImageAnalyzerQuantize, PairScanIsTheToleranceTest) {
    const double tolerance = static_cast<double>(0.08f);
    // The nearest doubles above and below the tolerance, to catch a comparison that is strict
    // where it should be inclusive or that rounds.
    const double up = std::nextafter(tolerance, 1.0), down = std::nextafter(tolerance, 0.0);
    const std::vector<double> levels = {0, tolerance, up, down, 0.5, 1};
    const std::vector<double> hueLevels = {0, tolerance, up, down, 0.5, 1 - tolerance, 0.99, 1};
    std::vector<HSVColor> records;
    for (const double s : levels)
        for (const double v : levels)
            for (const double h : hueLevels)
                records.push_back(hsv(h, s, v));
    const auto count = static_cast<uint32_t>(records.size());
    std::vector<double> saturations, values, hues, wrappedHues;
    std::vector<uint8_t> assigned;
    for (uint32_t i = 0; i < count; ++i) {
        saturations.push_back(records[i].saturation);
        values.push_back(records[i].value);
        hues.push_back(records[i].hue);
        // Adding 1 to hues below the tolerance lets a plain difference see across the wrap: 0.02
        // becomes 1.02, which is 0.03 from 0.99.
        wrappedHues.push_back(hues[i] < tolerance ? hues[i] + 1 : hues[i]);
        assigned.push_back(i % 7 == 3);
    }
    // Holds bare pointers into the vectors above, which must neither grow nor go away while the
    // scans run.
    const zvquantize::GridArrays grid{saturations.data(), values.data(), hues.data(),
                                      wrappedHues.data()};
    using Scan = std::function<void(uint32_t seed, uint8_t * close)>;
    std::vector<std::pair<std::string, Scan>> forms = {
        {"chosen",
         [&](uint32_t seed, uint8_t* close) {
             zvquantize::markClose(grid, seed, count, assigned.data(), close);
         }},
        {"baseline", [&](uint32_t seed, uint8_t* close) {
             zvquantize::markCloseBaseline(grid, seed, count, assigned.data(), close);
         }}};
#if defined(ZVUI_QUANTIZE_AVX2)
    // The AVX2 form has to be both compiled in and supported by the processor, as running it
    // elsewhere would stop on an illegal instruction. On such machines only the other two forms
    // are tested.
    if (zvquantize::hasAVX2())
        forms.push_back({"AVX2", [&](uint32_t seed, uint8_t* close) {
                             zvquantize::markCloseAVX2(grid, seed, count, assigned.data(), close);
                         }});
#endif
    for (const auto& [name, scan] : forms) {
        SCOPED_TRACE(name);
        size_t closeCount = 0;
        for (uint32_t seed = 0; seed < count; ++seed) {
            // A scan writes 0 or 1, so 2 marks an entry it did not touch. Entries up to and
            // including the seed must keep it.
            std::vector<uint8_t> close(count, 2);
            scan(seed, close.data());
            for (uint32_t j = 0; j <= seed; ++j)
                ASSERT_EQ(close[j], 2) << seed << " " << j; // left as it was
            for (uint32_t j = seed + 1; j < count; ++j) {
                // Only the later record's assigned flag matters; whether the seed itself is
                // assigned has no influence on the scan.
                const bool expected =
                    zvcolor::isWithinTolerance(records[seed], records[j], tolerance) &&
                    !assigned[j];
                ASSERT_EQ(close[j], expected ? 1 : 0) << seed << " " << j;
                closeCount += expected;
            }
        }
        // Guards against a pass in which no pair was ever close.
        EXPECT_GT(closeCount, 0u);
    }
}

TEST(ImageAnalyzerQuantize, UniformBitmapIsOneBucket) {
    AnalysisBitmap bitmap;
    bitmap.fill(200, 30, 90);
    ImageAnalyzer analyzer;
    ASSERT_TRUE(analyzer.GenerateColorMaps(bitmap.context()));
    ASSERT_TRUE(analyzer.QuantizeColorMaps());
    // Summed in index order so that the rounding matches the bucket's. The weights come to about
    // 28 * 3 + 26 * 2.25 + 24 * 1.5 + 322 = 500.5.
    double total = 0;
    for (uint32_t i = 0; i < 400; ++i)
        total += analyzer.WeightForPointOnEdge(i % 20, i / 20);
    EXPECT_EQ(analyzer.weightMap[0], total);
    for (uint32_t i = 1; i < 400; ++i)
        ASSERT_EQ(analyzer.weightMap[i], 0.0) << i;
}

TEST(ImageAnalyzerQuantize, HalvesAreTwoBucketsSummedInScanOrder) {
    AnalysisBitmap bitmap;
    for (uint32_t row = 0; row < 20; ++row)
        for (uint32_t column = 0; column < 20; ++column)
            column < 10 ? bitmap.setGrid(column, row, 20, 20, 20)
                        : bitmap.setGrid(column, row, 230, 230, 230);
    ImageAnalyzer analyzer;
    ASSERT_TRUE(analyzer.GenerateColorMaps(bitmap.context()));
    ASSERT_TRUE(analyzer.QuantizeColorMaps());
    double left = 0, right = 0;
    for (uint32_t i = 0; i < 400; ++i) {
        const double w = analyzer.WeightForPointOnEdge(i % 20, i / 20);
        if (i % 20 < 10)
            left += w;
        else
            right += w;
    }
    // Index 10 is the first light pixel in scan order, so it is the second seed.
    EXPECT_EQ(analyzer.weightMap[0], left);
    EXPECT_EQ(analyzer.weightMap[10], right);
    // The left half holds column 0 and one top corner, about 285.5. The right has only the other
    // corner, about 12 + 9 + 6 for its 12 heavier points and 188 for the rest.
    EXPECT_NEAR(left, 286, 1);
    EXPECT_NEAR(right, 215, 1);
    for (uint32_t i = 0; i < 400; ++i)
        if (i != 0 && i != 10) {
            ASSERT_EQ(analyzer.weightMap[i], 0.0) << i;
        }
}

TEST(ImageAnalyzerQuantize, ClosenessToTheSeedDecides) {
    struct Case {
        const char* name;
        std::vector<HSVColor> first; // grid indices 0, 1, 2, ...
        std::vector<uint32_t> seeds;
    };
    // Saturation 1 keeps this filler away from the listed colours, whose saturation is 0 or 0.6.
    // It therefore forms one bucket of its own, seeded right after them, which is why its index
    // ends each seed list.
    const HSVColor far = hsv(0.5, 1, 0.05);
    // The limit is inclusive at 0.08f, about 0.0799999982, so the slightly larger double 0.08
    // falls outside. Distance is measured to the seed alone: 0.56 joins 0.5, but 0.62 is 0.12 from
    // the seed and starts a new bucket although it is only 0.06 from 0.56.
    const Case cases[] = {
        {"hues across the wrap", {hsv(0.99, 0.6, 0.6), hsv(0.02, 0.6, 0.6)}, {0, 2}},
        {"greys 0.05 apart", {hsv(0, 0, 0.5), hsv(0, 0, 0.55)}, {0, 2}},
        {"greys 0.1 apart", {hsv(0, 0, 0.5), hsv(0, 0, 0.6)}, {0, 1, 2}},
        {"tolerance is single precision",
         {hsv(0, 0, 0), hsv(0, 0, static_cast<double>(0.08f))},
         {0, 2}},
        {"the double 0.08 is past it", {hsv(0, 0, 0), hsv(0, 0, 0.08)}, {0, 1, 2}},
        {"a chain does not join", {hsv(0, 0, 0.5), hsv(0, 0, 0.56), hsv(0, 0, 0.62)}, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        MapFixture fixture(far);
        for (size_t i = 0; i < c.first.size(); ++i)
            fixture.analyzer.colorMap[i] = c.first[i];
        ASSERT_TRUE(fixture.analyzer.QuantizeColorMaps());
        EXPECT_EQ(fixture.seeds(), c.seeds) << c.name;
        // The far colour's bucket holds everything past the listed pixels.
        double rest = 0;
        for (uint32_t i = static_cast<uint32_t>(c.first.size()); i < 400; ++i)
            rest += fixture.weight(i);
        EXPECT_EQ(fixture.analyzer.weightMap[c.seeds.back()], rest) << c.name;
    }
}

TEST(ImageAnalyzerQuantize, ColourMapIsUnchanged) {
    AnalysisBitmap bitmap;
    TestRandom random(3);
    // The mask leaves four levels per channel, so at most 16 colours cover 400 pixels and buckets
    // get many members. A scan that replaced members by their seed's colour could then be noticed.
    for (uint32_t row = 0; row < 20; ++row)
        for (uint32_t column = 0; column < 20; ++column)
            bitmap.setGrid(column, row, random.byte() & 0xC0, random.byte() & 0xC0, 90);
    ImageAnalyzer analyzer;
    ASSERT_TRUE(analyzer.GenerateColorMaps(bitmap.context()));
    std::vector<HSVColor> before(analyzer.colorMap.get(), analyzer.colorMap.get() + 400);
    ASSERT_TRUE(analyzer.QuantizeColorMaps());
    for (uint32_t i = 0; i < 400; ++i) {
        EXPECT_EQ(analyzer.colorMap[i].hue, before[i].hue);
        EXPECT_EQ(analyzer.colorMap[i].value, before[i].value);
    }
}

TEST(ImageAnalyzerQuantize, AddEntryMergesIntoTheFirstCloseEntryElseAppends) {
    ImageAnalyzer analyzer;
    std::vector<sortQuantizeColorEntry> list;
    // Fields are colour, grid index and weight. The first two values are 0.1 apart, beyond the
    // tolerance, so each gets its own entry.
    sortQuantizeColorEntry a{hsv(0, 0, 0.5), 0, 2};
    sortQuantizeColorEntry b{hsv(0, 0, 0.6), 1, 3};
    sortQuantizeColorEntry c{hsv(0, 0, 0.55), 2, 5}; // close to both; the first wins
    analyzer.AddQuantizeColorEntryToSet(a, list);
    analyzer.AddQuantizeColorEntryToSet(b, list);
    ASSERT_EQ(list.size(), 2u);
    analyzer.AddQuantizeColorEntryToSet(b, list);
    analyzer.AddQuantizeColorEntryToSet(c, list);
    ASSERT_EQ(list.size(), 2u);
    // The third entry lies 0.05 from both and adds its 5 to the first alone. The merged entries
    // keep the index they were added with.
    EXPECT_EQ(list[0].weight, 2.0 + 5.0);
    EXPECT_EQ(list[0].index, 0u);
    EXPECT_EQ(list[1].weight, 3.0 + 3.0);
    EXPECT_EQ(list[1].index, 1u);
}

// The heavier entry has the larger index here, so ordering by index would fail. Equal weights
// compare false, as standard sorting requires.
TEST(ImageAnalyzerQuantize, CompareIsStrictlyHeavierFirst) {
    const sortQuantizeColorEntry light{HSVColor{}, 0, 1.0};
    const sortQuantizeColorEntry heavy{HSVColor{}, 1, 2.0};
    EXPECT_TRUE(CompareQuantizeSortcolor(heavy, light));
    EXPECT_FALSE(CompareQuantizeSortcolor(light, heavy));
    EXPECT_FALSE(CompareQuantizeSortcolor(light, light));
}

} // namespace
