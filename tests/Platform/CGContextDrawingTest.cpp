// The fast paths of CGContextFillRect and CGContextDrawImage against the general arithmetic, and
// the oriented draw against drawing an upright copy, byte for byte, over random destinations,
// formats, colours, images and rectangles.
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/CGContextDrawingInternal.h>
#include <ZVUIUtil/Platform/ZVPixelLayout.h>

#include "support/TestProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Colour order and alpha position vary, with alpha kept or skipped. The random tests pick by index
// and size, so an added format is drawn on without further changes.
constexpr CGBitmapInfo kFormats[] = {
    kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little,
    kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big,
    kCGImageAlphaPremultipliedLast,
    kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little,
    kCGImageAlphaNoneSkipLast | kCGBitmapByteOrder32Big,
    kCGImageAlphaNoneSkipLast,
};

// Small enough that rectangles starting between -6 and 14 often cross an edge.
constexpr size_t kWidth = 13, kHeight = 11;

// Two contexts on equal random bytes (premultiplied: no colour above its alpha).
struct ContextPair {
    // The contexts draw straight into these vectors, so comparing the vectors compares the
    // results. They must not be resized while the contexts exist, and are declared first so that
    // they are destroyed last.
    Bytes fastBytes, generalBytes;
    CFHolder<CGContext> fast, general;

    ContextPair(std::mt19937& random, CGColorSpaceRef space, CGBitmapInfo info)
        : fastBytes(kWidth * kHeight * 4) {
        // Gives the byte offset of each channel, so the premultiplied rule below holds whatever
        // the format's order.
        ZVPixelLayout layout;
        ZVPixelLayoutFor(info, layout);
        for (size_t i = 0; i < kWidth * kHeight; ++i) {
            uint8_t* p = &fastBytes[i * 4];
            const auto a = static_cast<uint8_t>(random() % 4 == 0 ? 255 : random() % 256);
            p[layout.alpha] = a;
            // The result lies between 0 and a. Adding 1u avoids a modulo by zero when a is 0 and
            // allows the full 0 to 255 when a is 255.
            p[layout.red] = static_cast<uint8_t>(random() % (a + 1u));
            p[layout.green] = static_cast<uint8_t>(random() % (a + 1u));
            p[layout.blue] = static_cast<uint8_t>(random() % (a + 1u));
        }
        // Copied before anything is drawn, so both contexts start from the same pixels.
        generalBytes = fastBytes;
        fast.reset(CGBitmapContextCreate(fastBytes.data(), kWidth, kHeight, 8, 0, space, info));
        general.reset(
            CGBitmapContextCreate(generalBytes.data(), kWidth, kHeight, 8, 0, space, info));
    }
};

// A rectangle mostly on whole or half pixels (the fast cases), sometimes off the grid or past the
// edges.
double coordinate(std::mt19937& random, int low, int high) {
    // Both ends are included: -4 and 14 span 19 values. The remainder is cast back to int before
    // low is added, as a negative low would otherwise turn into a huge unsigned number. high must
    // not be below low.
    const double whole = low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    switch (random() % 4) {
    case 0:
        return whole + static_cast<double>(random() % 1000) / 1000.0;
    case 1:
        // Almost whole, as after rounding in earlier arithmetic: both paths must settle on the
        // same pixels for it.
        return whole + 1e-12;
    case 2:
        return whole + 0.5;
    default:
        return whole;
    }
}

// Makes pixels of the space's channels followed by alpha, 2 bytes each for grey and 4 for RGB,
// with no colour above its alpha.
CFHolder<CGImage> randomImage(std::mt19937& random, CGColorSpaceRef space, bool opaque) {
    const size_t channels = CGColorSpaceGetNumberOfComponents(space);
    // Sides run from 1 to 9, or in a quarter of the images up to 24, which is larger than the
    // contexts and so gets clipped.
    const size_t most = random() % 4 == 0 ? 24 : 9;
    const size_t w = 1 + random() % most, h = 1 + random() % most;
    Bytes pixels(w * h * (channels + 1));
    // A third of the images repeat a few colours, as artwork does.
    const bool few = random() % 3 == 0;
    Bytes palette(4 * (channels + 1));
    // Fills either the four palette entries or the pixels themselves; with a palette, the pixels
    // are picked from it afterwards.
    for (size_t i = 0; i < (few ? 4 : w * h); ++i) {
        uint8_t* p = few ? &palette[i * (channels + 1)] : &pixels[i * (channels + 1)];
        // The whole || expression is the condition, so an opaque image gets alpha 255 throughout.
        // The opaque flag passed to ZVImageCreate below relies on that.
        const auto a = static_cast<uint8_t>(opaque || random() % 3 == 0 ? 255 : random() % 256);
        for (size_t c = 0; c < channels; ++c)
            p[c] = static_cast<uint8_t>(random() % (a + 1u));
        p[channels] = a;
    }
    if (few)
        for (size_t i = 0; i < w * h; ++i)
            std::copy_n(&palette[(random() % 4) * (channels + 1)], channels + 1,
                        &pixels[i * (channels + 1)]);
    return CFHolder<CGImage>(ZVImageCreate(w, h, space, std::move(pixels), opaque));
}

// A row of `width` 4-byte pixels of random bytes, a quarter of them 255.
Bytes randomRow(std::mt19937& random, size_t width) {
    // Colour bytes may exceed the alpha here, unlike in the images above.
    Bytes row(width * 4);
    for (uint8_t& byte : row)
        byte = static_cast<uint8_t>(random() % 4 == 0 ? 255 : random() % 256);
    return row;
}

// Owns the spaces for a whole test; the arrays of raw pointers made from it are valid only while
// it lives. The linear spaces come from test profiles and make drawing to or from the device space
// convert colours.
struct Spaces {
    CFHolder<CGColorSpace> device{CGColorSpaceCreateDeviceRGB()};
    CFHolder<CGColorSpace> gray{CGColorSpaceCreateDeviceGray()};
    CFHolder<CGColorSpace> linear{testprofiles::createSpace(testprofiles::linearRGB())};
    CFHolder<CGColorSpace> linearGray{testprofiles::createSpace(testprofiles::linearGray())};
};

// Every source channel, alpha and destination channel, with destination alphas of every kind, in
// formats with alpha and without, in the stored order and another: pixel by pixel, and by rows
// whose neighbouring pixels differ in alpha.
TEST(CGContextDrawing, CompositingWholeBytesEqualsTheGeneralArithmetic) {
    for (const CGBitmapInfo info :
         {CGBitmapInfo{kCGImageAlphaPremultipliedLast}, CGBitmapInfo{kCGImageAlphaNoneSkipLast},
          kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little}) {
        ZVPixelLayout layout;
        ASSERT_TRUE(ZVPixelLayoutFor(info, layout));
        // Differing rows are counted and only the first is described, since one mistake could
        // otherwise print up to 65536 messages per format.
        size_t mismatches = 0;
        // For a fixed s, the alpha a + d wraps at 256, so each alpha meets each d exactly once as
        // a runs: alpha 10 over d 250 comes up at a = 16, because 266 - 256 = 10.
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned s = 0; s < 256; ++s) {
                // Pixel d: source s with alpha a + d over destination d.
                Bytes source(256 * 4), general(256 * 4), bytes, row;
                for (unsigned d = 0; d < 256; ++d) {
                    uint8_t* p = &source[d * 4];
                    p[0] = static_cast<uint8_t>(s);
                    // The three channels carry different values so that a swapped channel shows.
                    // They are not kept below the alpha, so sums past 255 occur, such as 255 with
                    // alpha 0 over 255, and all three functions must treat them alike.
                    p[1] = static_cast<uint8_t>(255 - s);
                    p[2] = static_cast<uint8_t>(s ^ 0x5a);
                    p[3] = static_cast<uint8_t>(a + d);
                    uint8_t* q = &general[d * 4];
                    // The destination is written through the layout, while the source stays in
                    // red, green, blue, alpha order.
                    q[layout.red] = static_cast<uint8_t>(d);
                    q[layout.green] = static_cast<uint8_t>(255 - d);
                    q[layout.blue] = static_cast<uint8_t>(d ^ 0xa5);
                    // As 7 is odd, d * 7 + s takes all 256 values modulo 256 while d runs, so each
                    // row holds every destination alpha once.
                    q[layout.alpha] = static_cast<uint8_t>(d * 7 + s);
                }
                // Copied before any compositing, because the three functions each change their
                // destination in place.
                bytes = row = general;
                zvdrawing::compositeRowOverBytes(layout, source.data(), row.data(), 256);
                for (unsigned d = 0; d < 256; ++d) {
                    const uint8_t* p = &source[d * 4];
                    zvdrawing::compositeOver(&general[d * 4], layout, p[0], p[1], p[2], p[3]);
                    zvdrawing::compositeOverBytes(&bytes[d * 4], layout, p);
                }
                // The increment runs only for a row that differs, so the total counts pairs of a
                // and s, not pixels.
                if ((bytes != general || row != general) && mismatches++ == 0)
                    ADD_FAILURE() << "source " << s << ", alpha " << a << ", info " << info;
            }
        EXPECT_EQ(mismatches, 0u) << "info " << info;
    }
}

// Fills one context of each pair through CGContextFillRect and its twin through fillRectGeneral.
// The seed is fixed, so a run repeats its rounds.
TEST(CGContextDrawing, FillRectFastPathEqualsTheGeneralArithmetic) {
    Spaces spaces;
    std::mt19937 random(7);
    CGColorSpaceRef colorSpaces[] = {spaces.device.get(), spaces.gray.get(), spaces.linear.get()};
    for (int round = 0; round < 3000; ++round) {
        const CGBitmapInfo info = kFormats[random() % std::size(kFormats)];
        CGColorSpaceRef target = random() % 3 == 0 ? spaces.linear.get() : spaces.device.get();
        ContextPair pair(random, target, info);
        CGColorSpaceRef space = colorSpaces[random() % std::size(colorSpaces)];
        const size_t n = CGColorSpaceGetNumberOfComponents(space);
        std::vector<double> components(n + 1);
        // Multiples of 1/255, so each component stands for a whole byte value.
        for (double& c : components)
            c = static_cast<double>(random() % 256) / 255.0;
        // Makes at least half of the colours opaque; the last component is the alpha.
        if (random() % 2 == 0) components[n] = 1.0;
        // One round in five sets no colour, so the fill colour a new context starts with is
        // compared too.
        if (random() % 5 > 0) {
            CFHolder<const CGColor> color(CGColorCreate(space, components.data()));
            CGContextSetFillColorWithColor(pair.fast.get(), color.get());
            CGContextSetFillColorWithColor(pair.general.get(), color.get());
        }
        // Widths and heights may be zero or negative, and both paths must agree on those as well.
        // The order in which the arguments draw from random is up to the compiler, so a round
        // number may mean different data in another build.
        const CGRect rect = CGRectMake(coordinate(random, -4, 14), coordinate(random, -4, 12),
                                       coordinate(random, -3, 16), coordinate(random, -3, 14));
        CGContextFillRect(pair.fast.get(), rect);
        zvdrawing::fillRectGeneral(pair.general.get(), rect);
        // Compares the whole buffer, so a pixel touched outside the rectangle also fails.
        ASSERT_EQ(pair.fastBytes, pair.generalBytes) << "round " << round;
    }
}

TEST(CGContextDrawing, DrawImageFastPathEqualsTheGeneralArithmetic) {
    Spaces spaces;
    std::mt19937 random(11);
    // The device space is listed twice to be picked twice as often.
    CGColorSpaceRef imageSpaces[] = {spaces.device.get(), spaces.device.get(), spaces.gray.get(),
                                     spaces.linear.get(), spaces.linearGray.get()};
    for (int round = 0; round < 3000; ++round) {
        const CGBitmapInfo info = kFormats[random() % std::size(kFormats)];
        CGColorSpaceRef target = random() % 4 == 0 ? spaces.linear.get() : spaces.device.get();
        ContextPair pair(random, target, info);
        const auto image =
            randomImage(random, imageSpaces[random() % std::size(imageSpaces)], random() % 2 == 0);
        const auto w = static_cast<double>(CGImageGetWidth(image.get()));
        const auto h = static_cast<double>(CGImageGetHeight(image.get()));
        CGRect rect = CGRectMake(coordinate(random, -6, 14), coordinate(random, -6, 12), w, h);
        // By default the image keeps its own size and is only shifted; a quarter of the rounds
        // stretch or shrink its width.
        if (random() % 4 == 0) rect.size = CGSizeMake(coordinate(random, 1, 15), h);
        // Replaces the whole size, so the width goes back to w even if it was just changed: at
        // most one side is scaled. The height may be zero or negative.
        if (random() % 4 == 0) rect.size = CGSizeMake(w, coordinate(random, -12, 13));
        CGContextDrawImage(pair.fast.get(), rect, image.get());
        zvdrawing::drawImageGeneral(pair.general.get(), rect, image.get());
        ASSERT_EQ(pair.fastBytes, pair.generalBytes) << "round " << round;
    }
}

// Translucent images at their own size shifted by half a pixel across or down, which read pairs
// of source pixels by halves: every alpha, over every destination format.
TEST(CGContextDrawing, HalfShiftedTranslucentDrawEqualsTheGeneralArithmetic) {
    Spaces spaces;
    std::mt19937 random(23);
    for (int round = 0; round < 2000; ++round) {
        const CGBitmapInfo info = kFormats[round % std::size(kFormats)];
        ContextPair pair(random, spaces.device.get(), info);
        // At most 12 by 10, so with the offset of 1 the image ends at 13 and 11, exactly the
        // context's edges, and is not clipped.
        const size_t w = 4 + random() % 9, h = 4 + random() % 7;
        Bytes pixels(w * h * 4);
        for (size_t i = 0; i < w * h; ++i) {
            const auto a = static_cast<uint8_t>(random() % 3 == 0 ? 255 : random() % 256);
            for (size_t c = 0; c < 3; ++c)
                pixels[i * 4 + c] = static_cast<uint8_t>(random() % (a + 1u));
            pixels[i * 4 + 3] = a;
        }
        const CFHolder<CGImage> image(
            ZVImageCreate(w, h, spaces.device.get(), std::move(pixels), false));
        const bool across = round % 2 == 0;
        // Only one axis is shifted by a half; the other starts on a whole pixel, so pairs are read
        // in one direction alone.
        const CGRect rect = CGRectMake(across ? 0.5 : 1.0, across ? 1.0 : 0.5,
                                       static_cast<double>(w), static_cast<double>(h));
        CGContextDrawImage(pair.fast.get(), rect, image.get());
        zvdrawing::drawImageGeneral(pair.general.get(), rect, image.get());
        ASSERT_EQ(pair.fastBytes, pair.generalBytes) << "round " << round;
    }
}

TEST(CGContextDrawing, OrientedDrawEqualsDrawingTheUprightCopy) {
    Spaces spaces;
    std::mt19937 random(17);
    CGColorSpaceRef imageSpaces[] = {spaces.device.get(), spaces.gray.get(), spaces.linear.get(),
                                     spaces.linearGray.get()};
    for (int round = 0; round < 3000; ++round) {
        const CGBitmapInfo info = kFormats[random() % std::size(kFormats)];
        CGColorSpaceRef target = random() % 4 == 0 ? spaces.linear.get() : spaces.device.get();
        ContextPair pair(random, target, info);
        const auto image =
            randomImage(random, imageSpaces[random() % std::size(imageSpaces)], random() % 2 == 0);
        const int orientation = static_cast<int>(random() % 10); // 0 and 9 count as 1
        // Has its pixels already turned, so an ordinary draw of it gives the expected result.
        const CFHolder<CGImage> upright(ZVImageCreateUpright(image.get(), orientation));
        const CGRect rect = CGRectMake(coordinate(random, -6, 14), coordinate(random, -6, 12),
                                       coordinate(random, 1, 15), coordinate(random, 1, 13));
        zvdrawing::drawImageOriented(pair.fast.get(), rect, image.get(), orientation);
        // Here the second context is drawn by the ordinary call, not by the general arithmetic:
        // the test is about orientation, not about the fast paths.
        CGContextDrawImage(pair.general.get(), rect, upright.get());
        ASSERT_EQ(pair.fastBytes, pair.generalBytes)
            << "round " << round << ", orientation " << orientation;
    }
}

// Rows asked for out of order, across the blocks that swapped orientations gather, in grey and
// RGB, passing through and converted.
TEST(CGContextDrawing, ImageRowsInAnyOrderEqualTheUprightCopysRows) {
    Spaces spaces;
    std::mt19937 random(19);
    // Starts at the last row, goes backwards and forwards across 16 and 32, and asks for row 16
    // twice, so rows kept from an earlier request must not be mistaken for others.
    const size_t order[] = {39, 0, 17, 16, 15, 31, 32, 1, 38, 16, 33};
    for (CGColorSpaceRef space : {spaces.device.get(), spaces.gray.get(), spaces.linear.get()})
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const size_t channels = CGColorSpaceGetNumberOfComponents(space);
            // Orientations 5 to 8 swap the sides, so the stored size is swapped too and the
            // upright image is 7 by 40 in each case. The row numbers above need those 40 rows.
            const size_t w = orientation >= 5 ? 40 : 7, h = orientation >= 5 ? 7 : 40;
            Bytes pixels(w * h * (channels + 1));
            for (size_t i = 0; i < w * h; ++i) {
                const auto a = static_cast<uint8_t>(random() % 256);
                for (size_t c = 0; c < channels; ++c)
                    pixels[i * (channels + 1) + c] = static_cast<uint8_t>(random() % (a + 1u));
                pixels[i * (channels + 1) + channels] = a;
            }
            const CFHolder<CGImage> image(ZVImageCreate(w, h, space, std::move(pixels), false));
            const CFHolder<CGImage> upright(ZVImageCreateUpright(image.get(), orientation));
            zvdrawing::ImageRows oriented(image.get(), orientation, spaces.device.get());
            // Orientation 1 leaves the rows as stored, which makes the upright copy the reference.
            zvdrawing::ImageRows copy(upright.get(), 1, spaces.device.get());
            ASSERT_EQ(oriented.width(), 7u);
            ASSERT_EQ(oriented.height(), 40u);
            for (const size_t y : order) {
                Bytes a(7 * 4), b(7 * 4);
                // The comparison reads 28 bytes, 7 pixels of 4, through the returned pointers and
                // not through a and b, so row may hand out storage other than the buffer it was
                // given.
                const uint8_t* rowA = oriented.row(y, a.data());
                const uint8_t* rowB = copy.row(y, b.data());
                EXPECT_EQ(Bytes(rowA, rowA + 28), Bytes(rowB, rowB + 28))
                    << "orientation " << orientation << ", row " << y;
            }
        }
}

#if defined(__SSE2__)
// Equality is exact, not within a tolerance: adding the taps in another order could round
// differently and fail.
TEST(CGContextDrawing, SSE2SumsEqualTheScalarSums) {
    std::mt19937 random(13);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 3000; ++round) {
        const size_t width = 1 + random() % 40;
        const Bytes row = randomRow(random, width);
        // Up to 12 taps anywhere in the row, repeats allowed, weights normalised as the
        // resampler's are, or left as drawn, or exactly 1.
        std::vector<zvdrawing::Tap> taps(random() % 13);
        double total = 0;
        for (zvdrawing::Tap& tap : taps) {
            tap = {random() % width, random() % 8 == 0 ? 1.0 : unit(random)};
            total += tap.weight;
        }
        // The check on total avoids dividing by zero when there are no taps or all weights are 0.
        if (random() % 2 == 0 && total > 0)
            for (zvdrawing::Tap& tap : taps)
                tap.weight = tap.weight / total;
        // The fillers differ, so a channel that either function leaves unwritten fails the
        // comparison, even with an empty list of taps.
        double scalar[4] = {-1, -1, -1, -1}, sse2[4] = {-2, -2, -2, -2};
        zvdrawing::sumTapsScalar(taps, row.data(), scalar);
        zvdrawing::sumTapsSSE2(taps, row.data(), sse2);
        for (size_t c = 0; c < 4; ++c)
            ASSERT_EQ(sse2[c], scalar[c]) << "round " << round << ", channel " << c;
    }
}
#endif

#if defined(ZVUI_DRAWING_AVX2)
TEST(CGContextDrawing, AVX2ColumnSumsEqualTheScalarSums) {
    // Being compiled in does not mean the processor can run it, so this is asked before the first
    // AVX2 call.
    if (!zvdrawing::hasAVX2()) GTEST_SKIP() << "the processor has no AVX2";
    std::mt19937 random(19);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 1000; ++round) {
        const size_t width = 1 + random() % 400;
        const Bytes row = randomRow(random, width);
        // Up to 30 pixels, each with its own number of taps (up to 300), so that the pixels
        // summed side by side run out of taps at different times.
        // Half of them area averages: consecutive source pixels, one weight but at the ends.
        std::vector<zvdrawing::AxisPixel> axis(1 + random() % 30);
        // Entry i describes the taps of axis[i], so one run is pushed per pixel, in the same
        // order.
        std::vector<zvdrawing::TapRun> runs;
        for (zvdrawing::AxisPixel& pixel : axis) {
            const bool average = random() % 2 == 0;
            // An eighth of the pixels get up to 299 taps and the others at most 4; none at all is
            // possible too.
            pixel.taps.resize(random() % 8 == 0 ? random() % 300 : random() % 5);
            const size_t first = random() % width;
            const double interior = unit(random) / 3.0;
            for (size_t k = 0; k < pixel.taps.size(); ++k) {
                const bool end = k == 0 || k + 1 == pixel.taps.size();
                // The averages stop at the last source pixel and repeat it: with width 10 and
                // first 8, four taps read 8, 9, 9, 9.
                pixel.taps[k] = average
                                    ? zvdrawing::Tap{std::min(first + k, width - 1),
                                                     end ? unit(random) : interior}
                                    : zvdrawing::Tap{random() % width,
                                                     random() % 8 == 0 ? 1.0 : unit(random) / 3.0};
            }
            // Called once the taps are complete, as the run is derived from them.
            runs.push_back(zvdrawing::tapRunOf(pixel.taps));
        }
        // Some pixels left out, as the resampler leaves out those it already has.
        std::vector<size_t> columns;
        // Both start at -1 and the scalar loop skips the pixels left out, so writing to one of
        // those from the AVX2 side fails the comparison, as does missing a listed one.
        std::vector<double> scalar(axis.size() * 4, -1), avx2(axis.size() * 4, -1);
        for (size_t i = 0; i < axis.size(); ++i) {
            if (random() % 5 == 0) continue;
            columns.push_back(i);
            zvdrawing::sumTapsScalar(axis[i].taps, row.data(), &scalar[i * 4]);
        }
        zvdrawing::sumColumnsAVX2(axis, runs, columns, row.data(), avx2.data());
        ASSERT_EQ(avx2, scalar) << "round " << round;
    }
}
#endif

} // namespace
