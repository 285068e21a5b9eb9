/*
 * Makes small GIF files in memory, decodes them and compares either the stored pixels, as RGBA
 * bytes in row order, or the status and message of the refusal. The picture cases come from a GIF
 * writer and vary one base file, one case uses bytes written by hand, and the damaged cases patch
 * or cut one good file. Those patches go by byte offset, so they depend on that file keeping its
 * 13-byte header and 6-byte colour table.
 */
#include <ZVUIUtil/Platform/ImageIO.h>

#include "support/GIFWriter.h"
#include "support/StoredPixels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zvtest::Bytes;
using zvtest::GIFFile;
using zvtest::GIFFrame;

ZVImageDecodeResult decode(const Bytes& bytes, ZVImageDecodeOptions options = {}) {
    return ZVImageDecodeData(bytes.data(), bytes.size(), options);
}

const Bytes kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255},
            kClear = {0, 0, 0, 0};

// The parts one after the other.
Bytes concat(std::initializer_list<Bytes> list) {
    Bytes out;
    for (const Bytes& p : list)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Takes the indices row by row in display order; palette, transparency and interlacing keep their
// defaults until a case sets them.
GIFFrame frame(uint16_t left, uint16_t top, uint16_t width, uint16_t height, Bytes indices) {
    GIFFrame f;
    f.left = left, f.top = top, f.width = width, f.height = height;
    f.indices = std::move(indices);
    return f;
}

// The first frame on its logical screen, as browsers show it: the rest of the screen and the
// transparent index clear, the local colour table before the global one, a frame that reaches past
// the screen clipped, interlaced rows in place, later frames ignored.
TEST(ImageIOGIF, FirstFrameOnItsLogicalScreen) {
    const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255}; // red, green, blue
    struct Case {
        const char* name;
        GIFFile file;
        Bytes expected;
        bool opaque;
    };
    GIFFile full{3, 2, palette, {frame(0, 0, 3, 2, {0, 1, 2, 2, 1, 0})}};
    // Added before the copies below, so they carry it too; if it were drawn, the whole picture
    // would turn to index 1.
    full.frames.push_back(frame(0, 0, 3, 2, {1, 1, 1, 1, 1, 1})); // a second frame
    GIFFile local = full;
    local.frames[0].palette = {0, 0, 255, 255, 0, 0, 0, 255, 0}; // blue, red, green
    GIFFile transparent = full;
    transparent.frames[0].transparent = 1;
    // Pixel (1, 1) of a screen 3 wide is number 1 * 3 + 1 = 4, the fifth in the expected list.
    GIFFile offset{3, 2, palette, {frame(1, 1, 1, 1, {2})}};
    // Only the frame's top left pixel, index 0, falls on the screen, at (2, 1); the other eleven
    // are cut off.
    GIFFile outside{3, 2, palette, {frame(2, 1, 4, 3, {0, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0})}};
    // A frame wholly off the screen is no error: the result is an all-clear screen.
    GIFFile beyond{2, 2, palette, {frame(5, 5, 1, 1, {0})}};
    // Ten rows reach all four interlace passes: rows 0 and 8, row 4, rows 2 and 6, then the odd
    // rows.
    GIFFile interlaced{1, 10, palette, {frame(0, 0, 1, 10, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0})}};
    interlaced.frames[0].interlaced = true;
    const Case cases[] = {
        {"full", full, concat({kRed, kGreen, kBlue, kBlue, kGreen, kRed}), true},
        {"local", local, concat({kBlue, kRed, kGreen, kGreen, kRed, kBlue}), true},
        {"transparent", transparent, concat({kRed, kClear, kBlue, kBlue, kClear, kRed}), false},
        {"offset", offset, concat({kClear, kClear, kClear, kClear, kBlue, kClear}), false},
        {"outside", outside, concat({kClear, kClear, kClear, kClear, kClear, kRed}), false},
        {"beyond", beyond, concat({kClear, kClear, kClear, kClear}), false},
        {"interlaced", interlaced,
         concat({kRed, kGreen, kBlue, kRed, kGreen, kBlue, kRed, kGreen, kBlue, kRed}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = decode(zvtest::writeGIF(c.file));
        ASSERT_TRUE(r) << r.message;
        EXPECT_EQ(r.format, "gif");
        EXPECT_EQ(r.orientation, 1);
        // The size is the screen's, not the frame's: "outside" has a 4 x 3 frame but gives a 3 x 2
        // image.
        EXPECT_EQ(CGImageGetWidth(r.image.get()), c.file.width);
        EXPECT_EQ(CGImageGetHeight(r.image.get()), c.file.height);
        EXPECT_EQ(zvtest::storedPixels(r.image.get()), c.expected);
        EXPECT_EQ(zvtest::isOpaque(r.image.get()), c.opaque);
        CFHolder<CGColorSpace> rgb(CGColorSpaceCreateDeviceRGB());
        EXPECT_TRUE(CFEqual(CGImageGetColorSpace(r.image.get()), rgb.get()));
    }
}

// Indices past the colour table are clear: here 3 of a two-colour table (hand-made LZW codes of
// three bits: clear, 0, 3, end).
TEST(ImageIOGIF, IndicesPastTheColourTableAreClear) {
    const Bytes header = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0};
    const Bytes table = {10, 20, 30, 40, 50, 60};
    // The minimum code size of 2 allows indices up to 3 although the table has two colours. Read
    // from the low bits, 0xC4 0x0A holds the codes 4 (clear), 0, 3 and 5 (end).
    const Bytes frame = {',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0xC4, 0x0A, 0, ';'};
    const Bytes bytes = concat({header, table, frame});
    const auto r = decode(bytes);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(zvtest::storedPixels(r.image.get()), concat({{10, 20, 30, 255}, kClear}));
    EXPECT_FALSE(zvtest::isOpaque(r.image.get()));
}

// Headers that lie and files that end or break early.
TEST(ImageIOGIF, DamagedFilesAreReportedByKind) {
    const Bytes good =
        zvtest::writeGIF({4, 4, {9, 9, 9, 200, 100, 50}, {frame(0, 0, 4, 4, Bytes(16, 1))}});
    // Works on a copy, so the cases do not affect each other; offsets must lie inside the file, as
    // the index is unchecked.
    const auto patched = [&](std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
        Bytes b = good;
        for (const auto& [at, value] : bytes)
            b[at] = value;
        return b;
    };
    // 13 is the 6-byte signature and the 7-byte screen descriptor, 6 is two colours of three
    // bytes. From here, width is at +5 and height at +7, low byte first.
    const size_t image = 13 + 6; // the frame descriptor, after the header and colour table
    Bytes noImage(good.begin(), good.begin() + 13 + 6);
    // With the trailer the file ends properly, so the error is the missing image and not
    // truncation.
    noImage.push_back(';');
    // Byte 10 holds the global table flag. The table's six bytes must go as well, or they would be
    // read as the next record.
    Bytes noTable = patched({{10, 0}});
    noTable.erase(noTable.begin() + 13, noTable.begin() + 19);
    struct Case {
        const char* name;
        Bytes bytes;
        ZVImageDecodeStatus status;
        std::string message;
    };
    // The huge frame sits on a 4 x 4 screen, so the limit must cover the frame's own size too. '!'
    // + 1 is none of the record marks ',', '!' and ';'. The cut at 10 ends before the flag byte,
    // the cut at 16 after one of the two colours.
    const Case cases[] = {
        {"huge screen", patched({{6, 0xFF}, {7, 0xFF}, {8, 0xFF}, {9, 0xFF}}),
         ZVImageDecodeStatus::tooLarge,
         "GIF image of 65535 x 65535 pixels is over the limit of 100000000 pixels"},
        {"huge frame",
         patched({{image + 5, 0xFF}, {image + 6, 0xFF}, {image + 7, 0xFF}, {image + 8, 0xFF}}),
         ZVImageDecodeStatus::tooLarge,
         "GIF image of 65535 x 65535 pixels is over the limit of 100000000 pixels"},
        {"empty screen", patched({{6, 0}, {7, 0}}), ZVImageDecodeStatus::corrupt,
         "GIF data is corrupt: empty logical screen"},
        {"empty frame", patched({{image + 5, 0}, {image + 6, 0}}), ZVImageDecodeStatus::corrupt,
         "GIF data is corrupt: empty frame"},
        {"no image", noImage, ZVImageDecodeStatus::corrupt, "GIF data is corrupt: no image"},
        {"no colour table", noTable, ZVImageDecodeStatus::corrupt,
         "GIF data is corrupt: Neither global nor local color map"},
        {"unknown record", patched({{image, '!' + 1}}), ZVImageDecodeStatus::corrupt,
         "GIF data is corrupt: Wrong record type detected"},
        {"header only", Bytes(good.begin(), good.begin() + 10), ZVImageDecodeStatus::corrupt,
         "GIF data is truncated"},
        {"cut in the colour table", Bytes(good.begin(), good.begin() + 16),
         ZVImageDecodeStatus::corrupt, "GIF data is truncated"},
        {"cut in the frame", Bytes(good.begin(), good.end() - 4), ZVImageDecodeStatus::corrupt,
         "GIF data is truncated"},
    };
    // The unpatched file must decode, or the errors below would prove nothing about the patches.
    ASSERT_TRUE(decode(good));
    EXPECT_EQ(good[image], ',');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = decode(c.bytes);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.message);
        // The signature is intact in every case, so the format is still named on failure.
        EXPECT_EQ(r.format, "gif");
        EXPECT_FALSE(r.image);
    }
}

} // namespace
