/*
 * Checks the first analysis step, in which GenerateColorMaps turns a 22 x 22 bitmap into a 20 x 20
 * grid of HSV records plus their average luminance, leaving out the one-pixel border. The bitmaps
 * are either raw byte buffers, which give control over byte order and stride, or AnalysisBitmap
 * helpers. Two further tests need no bitmap: one pins the weight given to each grid point by its
 * position, the other the rounding of the border margin.
 */
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <ZVUIUtil/Platform/CGContextInternal.h>

#include "support/AnalysisBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Builds the expected record through FromTRColor with alpha 1, so the comparisons can be exact.
// The stride test writes alpha bytes of 0 and still expects these records, so alpha must not
// affect them.
HSVColor recordFor(double red, double green, double blue) {
    HSVColor record;
    record.FromTRColor(TRColor(red, green, blue, 1.0));
    return record;
}

void expectSameRecord(const HSVColor& a, const HSVColor& b) {
    EXPECT_EQ(a.hue, b.hue);
    EXPECT_EQ(a.saturation, b.saturation);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.luminance, b.luminance);
}

// Each pixel holds the bytes 10 20 30 FF in hex. The first four infos take blue, green and red
// from bytes 0, 1 and 2; the last two take red, green and blue from bytes 1, 2 and 3. 0x2006
// differs from 0x2002 only in its low bits and must read the same.
TEST(ImageAnalyzerColorMaps, ByteOrderComesFromTheByteOrderBits) {
    struct Case {
        CGBitmapInfo info;
        double red, green, blue;
    };
    const Case cases[] = {
        {0x2002, 0x30, 0x20, 0x10}, {0x1002, 0x30, 0x20, 0x10}, {0x3002, 0x30, 0x20, 0x10},
        {0x2006, 0x30, 0x20, 0x10}, {0x4002, 0x20, 0x30, 0xFF}, {0x0002, 0x20, 0x30, 0xFF},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(22 * 88);
        for (size_t i = 0; i < bytes.size(); i += 4) {
            bytes[i] = 0x10, bytes[i + 1] = 0x20, bytes[i + 2] = 0x30, bytes[i + 3] = 0xFF;
        }
        CGContext context;
        context.data = bytes.data();
        context.width = 22;
        context.height = 22;
        context.bytesPerRow = 88;
        context.bitmapInfo = c.info;
        ImageAnalyzer analyzer;
        ASSERT_TRUE(analyzer.GenerateColorMaps(&context)) << c.info;
        const HSVColor expected = recordFor(c.red / 255.0, c.green / 255.0, c.blue / 255.0);
        for (uint32_t i = 0; i < ImageAnalyzer::kGridCount; ++i)
            expectSameRecord(analyzer.colorMap[i], expected);
        // Adds 400 times instead of multiplying, because the rounding of repeated additions is
        // part of the exact value expected.
        double sum = 0;
        for (int i = 0; i < 400; ++i)
            sum += expected.luminance;
        EXPECT_EQ(analyzer.averageLuminance, sum / 400.0);
    }
}

TEST(ImageAnalyzerColorMaps, ReadsTheInteriorRowMajorWithTheRowStride) {
    // A wider stride than the width needs; every interior pixel distinct.
    std::vector<uint8_t> bytes(22 * 100, 0xEE);
    CGContext context;
    context.data = bytes.data();
    context.width = 22;
    context.height = 22;
    context.bytesPerRow = 100;
    context.bitmapInfo = 0x2002;
    for (uint32_t row = 0; row < 20; ++row) {
        for (uint32_t column = 0; column < 20; ++column) {
            // The added 1s step over the border. Blue carries the column and green the row, at
            // most 19 * 12 = 228, which still fits a byte.
            uint8_t* p = &bytes[(row + 1) * 100 + (column + 1) * 4];
            p[0] = static_cast<uint8_t>(column * 12), p[1] = static_cast<uint8_t>(row * 12);
            p[2] = 7, p[3] = 0;
        }
    }
    ImageAnalyzer analyzer;
    ASSERT_TRUE(analyzer.GenerateColorMaps(&context));
    double sum = 0;
    for (uint32_t row = 0; row < 20; ++row) {
        for (uint32_t column = 0; column < 20; ++column) {
            const HSVColor expected = recordFor(7 / 255.0, row * 12 / 255.0, column * 12 / 255.0);
            expectSameRecord(analyzer.colorMap[row * 20 + column], expected);
            sum += expected.luminance;
        }
    }
    EXPECT_EQ(analyzer.averageLuminance, sum / 400.0);
    // Room for 22 x 22 records; the ones past the grid stay zero.
    for (uint32_t i = 400; i < ImageAnalyzer::kColorMapCount; ++i)
        expectSameRecord(analyzer.colorMap[i], HSVColor{});
}

TEST(ImageAnalyzerColorMaps, UniformWhiteAveragesToOne) {
    AnalysisBitmap bitmap;
    bitmap.fill(255, 255, 255);
    ImageAnalyzer analyzer;
    ASSERT_TRUE(analyzer.GenerateColorMaps(bitmap.context()));
    double sum = 0;
    for (int i = 0; i < 400; ++i)
        sum += TRColor::kWhite.GetLuminance();
    EXPECT_EQ(analyzer.averageLuminance, sum / 400.0);
    EXPECT_EQ(analyzer.averageLuminance, 1.0);
}

// Sizes one off in either direction are refused, and so is a context of the right size and stride
// whose data was not set. The ASSERT_NE makes sure a refusal is due to the size and not to a null
// context. The analyzer must still have no colour map afterwards.
TEST(ImageAnalyzerColorMaps, RefusesWhatItCannotRead) {
    ImageAnalyzer analyzer;
    EXPECT_FALSE(analyzer.GenerateColorMaps(nullptr));
    for (auto [width, height] : {std::pair<size_t, size_t>{21, 22}, {22, 23}, {44, 44}, {22, 21}}) {
        AnalysisBitmap bitmap(0x2002, width, height);
        ASSERT_NE(bitmap.context(), nullptr);
        EXPECT_FALSE(analyzer.GenerateColorMaps(bitmap.context())) << width << "x" << height;
    }
    CGContext noStorage;
    noStorage.width = 22;
    noStorage.height = 22;
    noStorage.bytesPerRow = 88;
    noStorage.bitmapInfo = 0x2002;
    EXPECT_FALSE(analyzer.GenerateColorMaps(&noStorage));
    EXPECT_EQ(analyzer.colorMap, nullptr);
}

// Weights fall with the distance from the left or top edge: about 3, then 2.25, then 1.5, and 1
// from there on. Along the top only the columns near the two corners count, so (4, 0) is heavy and
// (10, 0) is not.
TEST(ImageAnalyzerColorMaps, WeightsFavourTheLeftAndTopCorners) {
    ImageAnalyzer analyzer;
    const double M = 20.0 * static_cast<double>(0.2f);
    // The excess over 4 comes from widening 0.2f, and the exact comparisons below depend on it.
    EXPECT_EQ(M, 4.000000059604645);
    const double w3 = 0.75 * M;
    const double w225 = 0.75 * (M - 1.0);
    const double w15 = 0.75 * (M - 2.0);
    struct Point {
        uint32_t column, row;
        double weight;
    };
    const Point points[] = {
        {0, 0, w3},   {0, 19, w3},   {19, 0, w3},  {4, 0, w3},   {19, 19, 1.0}, {10, 0, 1.0},
        {3, 10, 1.0}, {10, 10, 1.0}, {1, 1, w225}, {17, 2, w15}, {2, 2, w15},   {1, 19, w225},
        {2, 7, w15},  {16, 1, w225}, {16, 3, 1.0}, {15, 0, 1.0}, {4, 4, 1.0},   {16, 5, 1.0}};
    for (const Point& p : points)
        EXPECT_EQ(analyzer.WeightForPointOnEdge(p.column, p.row), p.weight)
            << p.column << "," << p.row;

    int threes = 0, twos = 0, ones5 = 0, ones = 0;
    for (uint32_t row = 0; row < 20; ++row) {
        for (uint32_t column = 0; column < 20; ++column) {
            const double w = analyzer.WeightForPointOnEdge(column, row);
            if (w == w3)
                ++threes;
            else if (w == w225)
                ++twos;
            else if (w == w15)
                ++ones5;
            else if (w == 1.0)
                ++ones;
            else
                ADD_FAILURE() << column << "," << row << " weighs " << w;
        }
    }
    // The 28 agree with 20 points in column 0 plus columns 1 to 4 and 16 to 19 of row 0. One step
    // further in, 19 + 3 + 4 = 26, and then 18 + 2 + 4 = 24.
    EXPECT_EQ(threes, 28);
    EXPECT_EQ(twos, 26);
    EXPECT_EQ(ones5, 24);
    EXPECT_EQ(ones, 322);
}

// The margin is the percentage, held as a fraction, times the larger side. It is returned twice:
// rounded up, and rounded to nearest with ties going to even. The fractions are exact in binary,
// so the ties are real ones.
TEST(ImageAnalyzerColorMaps, BorderMarginAccessors) {
    ImageAnalyzer analyzer;
    EXPECT_EQ(analyzer.GetBorderMarginInPercentage(), 0.0);
    EXPECT_EQ(analyzer.GetBorderMarginInPixels(), std::make_pair(0.0, 0.0));
    struct Case {
        double percentage, width, height, up, nearest;
    };
    const Case cases[] = {
        {0.125, 20, 10, 3, 2},  // 2.5: up 3, to even 2
        {0.125, 10, 28, 4, 4},  // the larger height: 3.5 to even 4
        {0.0625, 24, 24, 2, 2}, // equal sides: 1.5
        {0.25, 9, 2, 3, 2},     // 2.25
    };
    for (const Case& c : cases) {
        analyzer.borderMarginPercentage = c.percentage;
        analyzer.imageWidth = c.width;
        analyzer.imageHeight = c.height;
        EXPECT_EQ(analyzer.GetBorderMarginInPercentage(), c.percentage);
        EXPECT_EQ(analyzer.GetBorderMarginInPixels(), std::make_pair(c.up, c.nearest));
    }
}

} // namespace
