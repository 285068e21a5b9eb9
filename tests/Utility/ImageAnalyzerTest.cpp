/*
 * Checks image analysis of 22x22 bitmaps: the intermediate maps, the dominant colours, the final
 * record, and what a refusal or failed allocation leaves behind. Seeded drawing functions fill a
 * bitmap, the analysis runs on it, and the outcome is compared exactly with another run or with
 * Reference, which recomputes the stages from the same pixels. Since doubles are compared without
 * tolerance, Reference must add, merge and sort in the engine's order. The maps cover the inner
 * 20x20 square as 400 entries numbered row by row; the outer ring of pixels takes no part.
 */
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <ZVUIUtil/Platform/CGContextInternal.h>

#include "support/AllocationFaults.h"
#include "support/AnalysisBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

bool sameColor(const TRColor& a, const TRColor& b) {
    return a == b;
}

// Every field compared exactly.
void expectSameRecord(const AnalyzedImageColors& a, const AnalyzedImageColors& b,
                      const std::string& what) {
    // EXPECT rather than ASSERT, so one call reports all differing fields; the text in what tells
    // which run they belong to.
    EXPECT_TRUE(sameColor(a.backgroundColor, b.backgroundColor)) << what;
    EXPECT_TRUE(sameColor(a.textPrimaryColor, b.textPrimaryColor)) << what;
    EXPECT_TRUE(sameColor(a.textSecondaryColor, b.textSecondaryColor)) << what;
    EXPECT_TRUE(sameColor(a.textPrimaryAlternateColor, b.textPrimaryAlternateColor)) << what;
    EXPECT_TRUE(sameColor(a.textSecondaryAlternateColor, b.textSecondaryAlternateColor)) << what;
    EXPECT_TRUE(sameColor(a.textPrimaryShadowColor, b.textPrimaryShadowColor)) << what;
    EXPECT_TRUE(sameColor(a.textSecondaryShadowColor, b.textSecondaryShadowColor)) << what;
    EXPECT_TRUE(sameColor(a.textPrimaryAlternateShadowColor, b.textPrimaryAlternateShadowColor))
        << what;
    EXPECT_TRUE(sameColor(a.textSecondaryAlternateShadowColor, b.textSecondaryAlternateShadowColor))
        << what;
    EXPECT_EQ(a.borderMarginPercentage, b.borderMarginPercentage) << what;
    EXPECT_EQ(a.isValid, b.isValid) << what;
    EXPECT_EQ(a.isBackgroundLight, b.isBackgroundLight) << what;
    EXPECT_EQ(a.isTextPrimaryLight, b.isTextPrimaryLight) << what;
    EXPECT_EQ(a.isTextSecondaryLight, b.isTextSecondaryLight) << what;
    EXPECT_EQ(a.hasBorderMargin, b.hasBorderMargin) << what;
}

// A record no analysis would produce, to show that a failed call leaves it alone.
AnalyzedImageColors sentinelRecord() {
    // The fields not set here keep their defaults. Those set include the first and last colours
    // and some numbers and flags, so a partial overwrite shows up in the comparison.
    AnalyzedImageColors record;
    record.backgroundColor = TRColor(0.1, 0.2, 0.3, 0.4);
    record.textSecondaryAlternateShadowColor = TRColor(0.5, 0.6, 0.7, 0.8);
    record.borderMarginPercentage = 0.25;
    record.isTextSecondaryLight = true;
    record.hasBorderMargin = true;
    return record;
}

// Test pictures, each drawn from a seed.
void drawNoise(AnalysisBitmap& bitmap, TestRandom& random) {
    for (size_t row = 0; row < 22; ++row)
        for (size_t column = 0; column < 22; ++column)
            bitmap.set(column, row, random.byte(), random.byte(), random.byte());
}

void drawPalette(AnalysisBitmap& bitmap, TestRandom& random) {
    // Between 2 and 41 colours for 484 pixels, so exact repeats are certain and the quantiser has
    // equal pixels to gather.
    const size_t count = 2 + random.next() % 40;
    std::vector<uint8_t> palette(count * 3);
    for (uint8_t& b : palette)
        b = random.byte();
    for (size_t row = 0; row < 22; ++row) {
        for (size_t column = 0; column < 22; ++column) {
            // Three bytes per colour: palette entry 5 starts at byte 15.
            const uint8_t* c = &palette[(random.next() % count) * 3];
            bitmap.set(column, row, c[0], c[1], c[2]);
        }
    }
}

void drawBlocks(AnalysisBitmap& bitmap, TestRandom& random) {
    // Blocks are 2 to 9 pixels wide. With the smallest side, 2, column 21 falls in block 10, so
    // block indices stay below the 12 allotted per row and column.
    const size_t side = 2 + random.next() % 8;
    // The remainder by jitter adds 0 to jitter - 1, at most 11, to a channel. A jitter of 1 leaves
    // the blocks flat.
    const uint32_t jitter = 1 + random.next() % 12;
    std::vector<uint8_t> blocks(12 * 12 * 3);
    for (uint8_t& b : blocks)
        b = random.byte();
    for (size_t row = 0; row < 22; ++row) {
        for (size_t column = 0; column < 22; ++column) {
            const uint8_t* c = &blocks[((row / side) * 12 + column / side) * 3];
            // The sum is formed in 32 bits and capped before the cast: 250 + 11 gives 255, where a
            // plain byte would wrap to 5.
            const auto j = [&](uint8_t v) {
                return static_cast<uint8_t>(std::min<uint32_t>(255, v + random.next() % jitter));
            };
            bitmap.set(column, row, j(c[0]), j(c[1]), j(c[2]));
        }
    }
}

// Mixes three kinds of pixel at random: pure greys, near-blacks with each channel below 24, and a
// bluish ramp whose green is at most 255 / 2 + 20 = 147 and so fits a byte. Greys and near-blacks
// are where hue says little, which puts the special cases of the closeness test to work.
void drawGreysAndDarks(AnalysisBitmap& bitmap, TestRandom& random) {
    for (size_t row = 0; row < 22; ++row) {
        for (size_t column = 0; column < 22; ++column) {
            const uint32_t kind = random.next() % 3;
            const uint8_t v = random.byte();
            if (kind == 0)
                bitmap.set(column, row, v, v, v);
            else if (kind == 1)
                bitmap.set(column, row, v % 24, random.byte() % 24, random.byte() % 24);
            else
                bitmap.set(column, row, v, static_cast<uint8_t>(v / 2 + 20), 200);
        }
    }
}

using Drawing = void (*)(AnalysisBitmap&, TestRandom&);
// Picked by seed % 4, so seed 1 draws a palette and seed 4 draws noise. Reordering the entries
// changes the picture behind each seed.
const Drawing kDrawings[] = {drawNoise, drawPalette, drawBlocks, drawGreysAndDarks};

// The engine's stages written out literally, without any shortcut: the colour maps from a
// conversion per pixel, the quantiser with the library's closeness test, and the dominant
// colours with fresh records for both colours of every comparison.
struct Reference {
    // Sized for all 22x22 pixels, but the loops below fill and read the first 400 entries, with a
    // row length of 20.
    std::vector<HSVColor> colorMap = std::vector<HSVColor>(484);
    std::vector<double> weightMap = std::vector<double>(400);
    double averageLuminance = 0;
    std::vector<TRColor> dominantColors;
    std::vector<double> dominantColorWeights;

    explicit Reference(CGContext* context) {
        // Rows are stepped by the context's own stride, so padding at the end of a row would not
        // shift the pixels.
        const size_t stride = CGBitmapContextGetBytesPerRow(context);
        // 0x2002 & 0x3000 is nonzero and means the bytes lie as blue, green, red, alpha; 0x4002 &
        // 0x3000 is 0 and means alpha, red, green, blue.
        const bool little = (CGBitmapContextGetBitmapInfo(context) & 0x3000) != 0;
        const auto* data = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
        // Starting at 1 and ending at 20 leaves out the one-pixel frame. Pixel (1, 1) becomes
        // entry 0 and pixel (20, 20) becomes 19 * 20 + 19 = 399.
        for (size_t row = 1; row <= 20; ++row) {
            for (size_t column = 1; column <= 20; ++column) {
                const uint8_t* p = data + row * stride + column * 4;
                const double r = (little ? p[2] : p[1]) / 255.0;
                const double g = (little ? p[1] : p[2]) / 255.0;
                const double b = (little ? p[0] : p[3]) / 255.0;
                HSVColor& entry = colorMap[(row - 1) * 20 + (column - 1)];
                // The bitmap's alpha byte is not read; each colour is taken as opaque.
                entry.FromTRColor(TRColor(r, g, b, 1.0));
                // Summed row by row and divided once at the end. Another order could round
                // differently and break the exact comparison of the average.
                averageLuminance += entry.luminance;
            }
        }
        averageLuminance /= 400.0;

        // Used just for WeightForPointOnEdge, which needs no analysis to have run.
        ImageAnalyzer weights;
        // The float constant is widened instead of writing 0.08, because the two doubles differ
        // and a borderline pair could then be judged differently.
        const double tolerance = static_cast<double>(0.08f);
        std::vector<uint8_t> assigned(400);
        // Each pixel not yet taken starts a bucket. Every earlier pixel is already assigned by
        // then, so the search for partners can begin at i + 1.
        for (uint32_t i = 0; i < 400; ++i) {
            if (assigned[i]) continue;
            std::vector<sortQuantizeColorEntry> list;
            // The index splits into column i % 20 and row i / 20: entry 45 is column 5, row 2.
            list.push_back({colorMap[i], i, weights.WeightForPointOnEdge(i % 20, i / 20)});
            // The starting pixel's own weight is stored at once. If another member ends up first
            // in the sort, the bucket total goes to that member's slot and this slot keeps the
            // single weight.
            weightMap[i] = list[0].weight;
            assigned[i] = 1;
            for (uint32_t j = i + 1; j < 400; ++j) {
                if (assigned[j] || !isCloseToColor(colorMap[i], colorMap[j], tolerance, 0, false))
                    continue;
                sortQuantizeColorEntry entry{colorMap[j], j,
                                             weights.WeightForPointOnEdge(j % 20, j / 20)};
                bool merged = false;
                // The first close member in list order takes the weight, and the search stops
                // there. The merged pixel's index is not kept, so its map colour stays as it was
                // and its weight slot stays 0.
                for (auto& member : list) {
                    if (isCloseToColor(entry.color, member.color, tolerance, 0, false)) {
                        member.weight += entry.weight;
                        merged = true;
                        break;
                    }
                }
                if (!merged) list.push_back(entry);
                // Set for merged and newly listed pixels alike, so a pixel is weighed in one
                // bucket and cannot start another.
                assigned[j] = 1;
            }
            // Stable, so entries that compare equal keep pixel order and the earlier one leads. An
            // unstable sort could choose a different leader, and with it a different bucket
            // colour.
            std::stable_sort(list.begin(), list.end(), CompareQuantizeSortcolor);
            double total = list[0].weight;
            for (size_t k = 1; k < list.size(); ++k) {
                assigned[list[k].index] = 1;
                total += list[k].weight;
                // Listed members take the leader's colour. Later buckets are unaffected, since
                // these pixels are already assigned.
                colorMap[list[k].index] = colorMap[list[0].index];
            }
            // The whole bucket's weight rests on its leader: members weighing 3, 2 and 1 give 6 at
            // the slot of the first.
            weightMap[list[0].index] = total;
        }

        std::vector<sortColorEntry> candidates;
        for (uint32_t i = 0; i < 400; ++i) {
            // Passes over the slots left at 0 by merging, along with any bucket too light to
            // count.
            if (weightMap[i] < 1) continue;
            const HSVColor& s = colorMap[i];
            // The colour is rebuilt from hue, saturation and value, while the luminance is copied
            // from the map and not recomputed.
            sortColorEntry entry{weightMap[i],
                                 TRColor::CreateFromHSVDoubles(s.hue, s.saturation, s.value),
                                 s.luminance};
            bool merged = false;
            for (auto& member : candidates) {
                HSVColor a, b;
                a.FromTRColor(entry.color);
                b.FromTRColor(member.color);
                // A tighter tolerance than the quantiser's, with the last argument true instead of
                // false, so colours that stayed in separate buckets can still join here.
                if (isCloseToColor(a, b, static_cast<double>(0.07f), 0, true)) {
                    // Only the weight grows; the candidate keeps the colour of the bucket met
                    // first, even if a heavier one joins it later.
                    member.weight += entry.weight;
                    merged = true;
                    break;
                }
            }
            if (!merged) candidates.push_back(entry);
        }
        // Ranking has to wait until merging is done, since merging changes the weights. Stability
        // keeps equal candidates in map order.
        std::stable_sort(candidates.begin(), candidates.end(), CompareSortColor);
        for (const auto& c : candidates) {
            dominantColors.push_back(c.color);
            dominantColorWeights.push_back(c.weight);
        }
    }
};

TEST(ImageAnalyzer, RefusesWithoutTouchingTheRecord) {
    const AnalyzedImageColors sentinel = sentinelRecord();
    AnalyzedImageColors record = sentinel;
    EXPECT_FALSE(AnalyzeImagePlease(nullptr, record));
    expectSameRecord(record, sentinel, "null");
    // Sizes that miss 22x22 by one pixel in either direction, and an exact double, which must not
    // be scaled down. The same record goes through all the calls, so a change made by any of them
    // would show.
    for (auto [width, height] : {std::pair<size_t, size_t>{21, 22}, {44, 44}, {22, 23}}) {
        AnalysisBitmap bitmap(0x2002, width, height);
        EXPECT_FALSE(AnalyzeImagePlease(bitmap.context(), record));
        expectSameRecord(record, sentinel, std::to_string(width) + "x" + std::to_string(height));
    }
    // Size, stride (22 * 4 = 88) and format are all acceptable here, so the absent pixel data is
    // the one reason left to refuse.
    CGContext noStorage;
    noStorage.width = 22;
    noStorage.height = 22;
    noStorage.bytesPerRow = 88;
    noStorage.bitmapInfo = 0x2002;
    EXPECT_FALSE(AnalyzeImagePlease(&noStorage, record));
    expectSameRecord(record, sentinel, "no storage");

    // A default record must also stay at its defaults, so a caller who ignores the result does not
    // see a half-filled record.
    AnalyzedImageColors fresh;
    EXPECT_FALSE(AnalyzeImagePlease(nullptr, fresh));
    expectSameRecord(fresh, AnalyzedImageColors(), "fresh");
    ImageAnalyzer analyzer;
    EXPECT_FALSE(analyzer.AnalyzeImage(nullptr));
}

TEST(ImageAnalyzer, StagesCalledBeforeTheMapsExistDoNothingHarmful) {
    ImageAnalyzer analyzer;
    EXPECT_TRUE(analyzer.DominantColors().empty());
    // The background comes first because PickTextColors chooses light or dark text from
    // backgroundColor.
    analyzer.PickBackgroundColor();
    EXPECT_EQ(analyzer.backgroundColor, TRColor::kBlack);
    analyzer.PickTextColors(); // no colours on a dark background: white
    EXPECT_EQ(analyzer.textPrimaryColor, TRColor::kWhite);
    EXPECT_EQ(analyzer.textSecondaryColor, TRColor::kWhite);
}

TEST(ImageAnalyzer, UniformBitmaps) {
    struct Case {
        uint8_t red, green, blue;
        bool backgroundLight;
    };
    const Case cases[] = {
        {128, 128, 128, true},  // a light mid-tone kept as it is
        {118, 118, 118, true},  // the darkest light grey
        {117, 117, 117, false}, // a dark mid-tone, darkened
        {30, 60, 200, false},   {250, 240, 10, true}, {0, 0, 0, false}, {255, 255, 255, true},
    };
    // All 400 pixels are equal, so they fall into one bucket and yield a single dominant colour.
    for (const Case& c : cases) {
        AnalysisBitmap bitmap;
        bitmap.fill(c.red, c.green, c.blue);
        ImageAnalyzer analyzer;
        ASSERT_TRUE(analyzer.AnalyzeImage(bitmap.context()));
        const TRColor color(c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0);
        ASSERT_EQ(analyzer.dominantColors.size(), 1u);
        // The expected colour makes the same trip through HSV as the engine's, which may alter the
        // last bits of a channel; comparing with the plain colour could fail.
        EXPECT_EQ(analyzer.dominantColors[0], TRColor::CreateFromHSVColor(color.GetHSVColor()));
        double total = 0;
        // Added in index order, the order in which the bucket gathers its pixels, so the sum
        // matches to the last bit.
        for (uint32_t i = 0; i < 400; ++i)
            total += analyzer.WeightForPointOnEdge(i % 20, i / 20);
        EXPECT_EQ(analyzer.dominantColorWeights[0], total);

        AnalyzedImageColors record;
        ASSERT_TRUE(AnalyzeImagePlease(bitmap.context(), record));
        EXPECT_TRUE(record.isValid);
        // The cast makes the message print a number; an unsigned char would be printed as a
        // character.
        EXPECT_EQ(record.isBackgroundLight, c.backgroundLight) << int(c.red);
        EXPECT_EQ(record.isTextPrimaryLight, !c.backgroundLight);
        EXPECT_EQ(record.isTextSecondaryLight, !c.backgroundLight);
        EXPECT_EQ(record.borderMarginPercentage, 0.0);
        EXPECT_FALSE(record.hasBorderMargin);
        // Checked for this grey alone, since the background pick may adjust other colours, as with
        // the darkened 117.
        if (c.red == 128) {
            EXPECT_EQ(record.backgroundColor, analyzer.dominantColors[0]);
        }
    }
}

TEST(ImageAnalyzer, DominantColoursComeWithTheRecordAsTheEngineRankedThem) {
    AnalysisBitmap bitmap;
    TestRandom random(7);
    drawBlocks(bitmap, random);
    ImageAnalyzer analyzer;
    ASSERT_TRUE(analyzer.AnalyzeImage(bitmap.context()));
    AnalyzedImageColors plain, record;
    ASSERT_TRUE(AnalyzeImagePlease(bitmap.context(), plain));
    // Starts with a stray entry to show that the call replaces the list instead of appending to
    // it.
    std::vector<ZVDominantColor> dominant = {{TRColor(1, 0, 0), 5}};
    ASSERT_TRUE(AnalyzeImagePlease(bitmap.context(), record, dominant));
    // Each table entry holds a pointer to a colour member, so this loop checks that asking for the
    // dominant colours does not alter the record's own.
    for (const AnalyzedImageColorField& field : kAnalyzedImageColorFields)
        EXPECT_EQ(record.*field.color, plain.*field.color) << field.name;
    EXPECT_EQ(record.isBackgroundLight, plain.isBackgroundLight);
    ASSERT_EQ(dominant.size(), analyzer.dominantColors.size());
    // With a single colour the order check below would never run.
    ASSERT_GT(dominant.size(), 1u);
    for (size_t i = 0; i < dominant.size(); ++i) {
        EXPECT_EQ(dominant[i].color, analyzer.dominantColors[i]);
        EXPECT_EQ(dominant[i].weight, analyzer.dominantColorWeights[i]);
        if (i > 0) {
            EXPECT_GE(dominant[i - 1].weight, dominant[i].weight);
        }
    }
    // A refused bitmap leaves the list alone.
    AnalysisBitmap wrong(0x2002, 21, 22);
    EXPECT_FALSE(AnalyzeImagePlease(wrong.context(), record, dominant));
    EXPECT_EQ(dominant.size(), analyzer.dominantColors.size());
}

// The analyzer and the record come from two separate analyses of one bitmap, so this relies on
// equal input giving equal output. Checking member by member catches two colours swapped in the
// copy.
TEST(ImageAnalyzer, RecordCopiesTheAnalyzerByName) {
    AnalysisBitmap bitmap;
    TestRandom random(99);
    drawBlocks(bitmap, random);
    ImageAnalyzer analyzer;
    ASSERT_TRUE(analyzer.AnalyzeImage(bitmap.context()));
    AnalyzedImageColors record;
    ASSERT_TRUE(AnalyzeImagePlease(bitmap.context(), record));
    EXPECT_EQ(record.backgroundColor, analyzer.backgroundColor);
    EXPECT_EQ(record.textPrimaryColor, analyzer.textPrimaryColor);
    EXPECT_EQ(record.textSecondaryColor, analyzer.textSecondaryColor);
    EXPECT_EQ(record.textPrimaryAlternateColor, analyzer.textPrimaryAlternateColor);
    EXPECT_EQ(record.textSecondaryAlternateColor, analyzer.textSecondaryAlternateColor);
    EXPECT_EQ(record.textPrimaryShadowColor, analyzer.textPrimaryShadowColor);
    EXPECT_EQ(record.textSecondaryShadowColor, analyzer.textSecondaryShadowColor);
    EXPECT_EQ(record.textPrimaryAlternateShadowColor, analyzer.textPrimaryAlternateShadowColor);
    EXPECT_EQ(record.textSecondaryAlternateShadowColor, analyzer.textSecondaryAlternateShadowColor);
    // The flags are not stored by the analyzer; they must agree with IsLightColor applied to the
    // matching colour.
    EXPECT_EQ(record.isBackgroundLight, IsLightColor(analyzer.backgroundColor));
    EXPECT_EQ(record.isTextPrimaryLight, IsLightColor(analyzer.textPrimaryColor));
    EXPECT_EQ(record.isTextSecondaryLight, IsLightColor(analyzer.textSecondaryColor));
}

TEST(ImageAnalyzer, FrameIsNeverReadAndByteOrdersAgree) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        AnalysisBitmap little(0x2002), big(0x4002);
        // Two generators with the same seed, so both bitmaps get the same picture and differ just
        // in byte layout.
        TestRandom a(seed), b(seed);
        kDrawings[seed % 4](little, a);
        kDrawings[seed % 4](big, b);
        AnalyzedImageColors fromLittle, fromBig, reframed;
        ASSERT_TRUE(AnalyzeImagePlease(little.context(), fromLittle));
        ASSERT_TRUE(AnalyzeImagePlease(big.context(), fromBig));
        expectSameRecord(fromLittle, fromBig, "byte order, seed " + std::to_string(seed));
        TestRandom frame(seed + 1000);
        // Repaints the four edges, rows and columns 0 and 21, and leaves the inner 20x20 pixels
        // alone. The corners are written twice, which does no harm.
        for (size_t i = 0; i < 22; ++i) {
            little.set(i, 0, frame.byte(), frame.byte(), frame.byte());
            little.set(i, 21, frame.byte(), frame.byte(), frame.byte());
            little.set(0, i, frame.byte(), frame.byte(), frame.byte());
            little.set(21, i, frame.byte(), frame.byte(), frame.byte());
        }
        ASSERT_TRUE(AnalyzeImagePlease(little.context(), reframed));
        expectSameRecord(fromLittle, reframed, "frame, seed " + std::to_string(seed));
    }
}

// The engine's stages give bit for bit what the literal reference gives, over many pictures.
TEST(ImageAnalyzer, MatchesTheLiteralReference) {
    int merged = 0;
    for (uint32_t seed = 1; seed <= 240; ++seed) {
        // Byte order and drawing both follow from the seed: odd seeds give palettes and grey mixes
        // in the first layout, even seeds give noise and blocks in the second. Each drawing gets
        // 60 pictures.
        AnalysisBitmap bitmap(seed % 2 ? 0x2002 : 0x4002);
        TestRandom random(seed);
        kDrawings[seed % 4](bitmap, random);
        const Reference reference(bitmap.context());
        ImageAnalyzer analyzer;
        ASSERT_TRUE(analyzer.AnalyzeImage(bitmap.context()));
        const std::string what = "seed " + std::to_string(seed);
        EXPECT_EQ(analyzer.averageLuminance, reference.averageLuminance) << what;
        for (uint32_t i = 0; i < 400; ++i) {
            const HSVColor& a = analyzer.colorMap[i];
            const HSVColor& b = reference.colorMap[i];
            // ASSERT ends the test at the first differing pixel, which is the useful one, as an
            // early difference tends to spread to later buckets.
            ASSERT_TRUE(a.hue == b.hue && a.saturation == b.saturation && a.value == b.value &&
                        a.luminance == b.luminance)
                << what << " pixel " << i;
            ASSERT_EQ(analyzer.weightMap[i], reference.weightMap[i]) << what << " pixel " << i;
        }
        EXPECT_EQ(analyzer.dominantColors, reference.dominantColors) << what;
        EXPECT_EQ(analyzer.dominantColorWeights, reference.dominantColorWeights) << what;
        // Counts the slots heavy enough to become candidates. Fewer dominant colours than that,
        // say 9 from 12, proves that the second merge joined some.
        uint32_t seeds = 0;
        for (uint32_t i = 0; i < 400; ++i)
            seeds += analyzer.weightMap[i] >= 1;
        // The comparison adds 0 or 1, so merged counts pictures with at least one merge, not the
        // merges themselves.
        merged += analyzer.dominantColors.size() < seeds;
    }
    // The pictures exercise the grey and near-black merges, not only separate buckets.
    EXPECT_GT(merged, 50);
}

// Every allocation of an analysis, failed in turn: a fixed-size array gives false, a growable
// one std::bad_alloc, and the record stays as it was either way; an allocation the analysis can
// do without (the stable sort's buffer, whose sort then runs in place) gives the full record.
// Nothing leaks (the sanitizer build checks that).
TEST(ImageAnalyzer, AllocationFailuresLeaveTheRecordAlone) {
    AnalysisBitmap bitmap;
    TestRandom random(5);
    drawPalette(bitmap, random);
    // The difference between two readings of the counter gives the number of allocations in one
    // complete analysis, and so the range of indices to fail below.
    const long before = AllocationFaults::count();
    AnalyzedImageColors full;
    ASSERT_TRUE(AnalyzeImagePlease(bitmap.context(), full));
    const long allocations = AllocationFaults::count() - before;
    ASSERT_GE(allocations, 5);
    int refused = 0, thrown = 0;
    const AnalyzedImageColors sentinel = sentinelRecord();
    for (long index = 0; index < allocations; ++index) {
        AnalyzedImageColors record = sentinel;
        // Starts as true so that a throw, which skips the assignment, is not mistaken for a
        // refusal.
        bool result = true;
        bool threw = false;
        {
            // The inner scope ends the fault's life before the comparison, whose message strings
            // may allocate too.
            AllocationFaults faults(index);
            try {
                result = AnalyzeImagePlease(bitmap.context(), record);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            // Proves that the chosen allocation was reached; otherwise the run would pass without
            // having tested a failure.
            EXPECT_TRUE(faults.fired()) << index;
        }
        refused += !threw && !result;
        thrown += threw;
        const bool failed = threw || !result;
        // A run that neither threw nor returned false has to match the complete record, so a
        // silently degraded result is caught as well.
        expectSameRecord(record, failed ? sentinel : full, "allocation " + std::to_string(index));
    }
    EXPECT_EQ(refused, 3); // colorMap, weightMap, the assignment table
    EXPECT_GE(thrown, 1);
}

} // namespace
