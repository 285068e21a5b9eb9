// Writes the seed corpora: small PNG, JPEG, WebP, GIF and AVIF files of several kinds for
// fuzz_decode, and
// analysis bitmaps in several layouts for fuzz_analyze, all made from the sample artworks shrunk.
// Usage: make_seeds SAMPLES_DIR CORPUS_DIR

#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/ImageIO.h>
#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>

#include "support/AVIFWriter.h"
#include "support/GIFWriter.h"
#include "support/ImageWriters.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using zvtest::Bytes;

namespace {

// The artwork drawn into a width × height bitmap with `info`, rows `bytesPerRow` apart.
Bytes shrink(CGImageRef image, size_t width, size_t height, CGBitmapInfo info, size_t bytesPerRow) {
    // Declared before the context that draws into it, so the memory outlives the context.
    Bytes pixels(bytesPerRow * height);
    CFHolder<CGContext> context(CGBitmapContextCreate(pixels.data(), width, height, 8, bytesPerRow,
                                                      CGColorSpaceGetSRGB(), info));
    // An empty result means that the context refused this layout.
    if (!context) return {};
    CGContextDrawImage(context.get(), CGRectMake(0, 0, CGFloat(width), CGFloat(height)), image);
    return pixels;
}

// Drops every fourth byte (alpha) of RGBA, or keeps one grey per pixel.
Bytes channels(const Bytes& rgba, int keep) {
    // With `keep` 2 each pixel becomes a grey and an alpha byte; other values above 1 copy that
    // many leading bytes.
    Bytes out;
    for (size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        if (keep == 1) {
            // The weights add up to 10, so the result fits a byte: 200, 100, 50 gives 1250 / 10 =
            // 125.
            out.push_back(uint8_t((rgba[i] * 3 + rgba[i + 1] * 6 + rgba[i + 2]) / 10));
        } else if (keep == 2) {
            out.push_back(rgba[i + 1]);
            // Alpha is made from the offset, not the picture: 0, 20, 40 and so on, wrapping at
            // 256, so offset 52 gives 4.
            out.push_back(uint8_t(i * 5));
        } else {
            out.insert(out.end(), rgba.begin() + long(i), rgba.begin() + long(i) + keep);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds SAMPLES_DIR CORPUS_DIR\n");
        return 2;
    }
    const std::string samples = argv[1], corpus = argv[2];
    const auto load = [&](const char* name) {
        auto r = ZVImageDecodeFile(samples + "/" + name);
        if (!r) std::fprintf(stderr, "%s: %s\n", name, r.message.c_str());
        return r;
    };
    const auto poster = load("aurora-poster.png");
    const auto flower = load("yellow-flower.jpg");
    const auto emblem = load("emblem-icon.png");
    const auto garden = load("garden.webp");
    // Checked after all four loads, so one run reports every sample that fails.
    if (!poster || !flower || !emblem || !garden) return 1;

    const std::string decode = corpus + "/fuzz_decode/";
    // The row lengths are four bytes times the width, without padding, as channels() expects: 16
    // pixels make 64.
    const Bytes rgba = shrink(poster.image.get(), 16, 16, kCGImageAlphaPremultipliedLast, 64);
    const Bytes alpha = shrink(emblem.image.get(), 12, 12, kCGImageAlphaPremultipliedLast, 48);
    const Bytes photo = shrink(flower.image.get(), 24, 16, kCGImageAlphaPremultipliedLast, 96);

    zvtest::PNGFile png;
    png.width = png.height = 16;
    png.raw = channels(rgba, 3);
    zvtest::writeFile(decode + "rgb.png", zvtest::writePNG(png));
    png.interlaced = true;
    zvtest::writeFile(decode + "rgb-interlaced.png", zvtest::writePNG(png));
    // Starting afresh drops the interlacing, which would otherwise carry over to the next files.
    png = {};
    png.width = png.height = 12;
    png.type = 6; // RGBA
    png.raw = alpha;
    zvtest::writeFile(decode + "rgba.png", zvtest::writePNG(png));
    png.type = 4; // grey, alpha
    png.raw = channels(alpha, 2);
    zvtest::writeFile(decode + "grey-alpha.png", zvtest::writePNG(png));
    png = {};
    png.width = png.height = 16;
    png.type = 0;
    png.depth = 16;
    // PNG stores the high byte first. The low byte is made to differ from it, so 0x10 becomes 0x10
    // 0x4A.
    for (uint8_t g : channels(rgba, 1))
        png.raw.insert(png.raw.end(), {g, uint8_t(g ^ 0x5A)});
    zvtest::writeFile(decode + "grey16.png", zvtest::writePNG(png));
    png = {};
    png.width = png.height = 16;
    png.type = 3; // palette, 4 bits
    png.depth = 4;
    png.palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    png.trns = {0, 128};
    // Two pixels share a byte, so 16 x 16 pixels take 16 * 8 bytes. Both halves stay below 5, the
    // number of palette entries: i = 9 gives 0x40.
    for (size_t i = 0; i < 16 * 8; ++i)
        png.raw.push_back(uint8_t(((i % 5) << 4) | (i % 3)));
    zvtest::writeFile(decode + "palette-trns.png", zvtest::writePNG(png));

    zvtest::JPEGFile jpeg;
    jpeg.width = 24;
    jpeg.height = 16;
    jpeg.pixels = channels(photo, 3);
    zvtest::writeFile(decode + "rgb.jpg", zvtest::writeJPEG(jpeg));
    jpeg.progressive = true;
    zvtest::writeFile(decode + "progressive.jpg", zvtest::writeJPEG(jpeg));
    // Switched back so that this file differs from rgb.jpg by its EXIF block alone.
    jpeg.progressive = false;
    jpeg.exif = {'E',  'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                 0x12, 1,   3,   0,   1, 0, 0,   0,   6,  0, 0, 0, 0, 0, 0, 0};
    zvtest::writeFile(decode + "exif-orientation.jpg", zvtest::writeJPEG(jpeg));
    jpeg = {};
    jpeg.width = 24;
    jpeg.height = 16;
    jpeg.components = 1;
    jpeg.pixels = channels(photo, 1);
    zvtest::writeFile(decode + "grey.jpg", zvtest::writeJPEG(jpeg));
    // The four bytes of each photo pixel serve as the four components, so no repacking is needed.
    jpeg.components = 4;
    jpeg.pixels = photo; // read as ink
    zvtest::writeFile(decode + "cmyk.jpg", zvtest::writeJPEG(jpeg));

    const Bytes leaves = shrink(garden.image.get(), 16, 16, kCGImageAlphaPremultipliedLast, 64);
    zvtest::writeFile(decode + "lossy.webp", zvtest::writeWebP(16, 16, leaves, false));
    zvtest::writeFile(decode + "lossless-alpha.webp", zvtest::writeWebP(12, 12, alpha, true));

    // GIF: a 16-colour global table of the poster's greys, then a frame offset, interlaced, with a
    // local table and a transparent index, and one past the screen's edge.
    zvtest::GIFFile gif;
    gif.width = gif.height = 16;
    for (int i = 0; i < 16; ++i)
        gif.palette.insert(gif.palette.end(), {uint8_t(i * 17), uint8_t(255 - i * 16), 90});
    zvtest::GIFFrame frame;
    frame.width = frame.height = 16;
    // The shift keeps each index within the 16 palette entries: 200 gives 12.
    for (uint8_t g : channels(rgba, 1))
        frame.indices.push_back(uint8_t(g >> 4));
    gif.frames = {frame};
    zvtest::writeFile(decode + "global.gif", zvtest::writeGIF(gif));
    // The offset frame still fits the 16 x 16 screen, ending at column 15 and row 14.
    frame.left = 3, frame.top = 2, frame.width = 12, frame.height = 12;
    frame.interlaced = true;
    frame.transparent = 2;
    frame.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    // The frame still holds the 256 indices of the first file, while 12 x 12 needs 144.
    frame.indices.clear();
    // The local table has four entries, so two bits are kept.
    for (uint8_t a : channels(alpha, 1))
        frame.indices.push_back(uint8_t(a & 3));
    // The list is built before it is assigned, so `gif.frames[0]` is still the full frame of the
    // first file and becomes the second one here.
    gif.frames = {frame, gif.frames[0]};
    zvtest::writeFile(decode + "interlaced-local-transparent.gif", zvtest::writeGIF(gif));
    // Column 10 plus a width of 12 reaches 22, beyond the 16 of the screen.
    frame.left = 10, frame.interlaced = false;
    gif.frames = {frame};
    zvtest::writeFile(decode + "past-the-edge.gif", zvtest::writeGIF(gif));

    // AVIF: 8-bit 4:2:0, 10-bit 4:4:4 with alpha and a rotation, a lossless 12-bit mirrored one,
    // PQ with wide primaries, an ICC profile and a sequence of two images.
    zvtest::AVIFFile avif;
    avif.width = avif.height = 16;
    avif.chroma = 420;
    avif.frames = {rgba};
    zvtest::writeFile(decode + "yuv420.avif", zvtest::writeAVIF(avif));
    avif.width = avif.height = 12;
    avif.depth = 10;
    avif.chroma = 444;
    avif.alpha = true;
    avif.rotation = 1;
    avif.frames = {alpha};
    zvtest::writeFile(decode + "yuv444-alpha-10bit-irot.avif", zvtest::writeAVIF(avif));
    // Size, chroma, alpha and pixels carry over from the previous file.
    avif.depth = 12;
    avif.lossless = true;
    avif.rotation = -1;
    avif.mirror = 0;
    zvtest::writeFile(decode + "lossless-12bit-imir.avif", zvtest::writeAVIF(avif));
    avif = {};
    avif.width = 24;
    avif.height = 16;
    avif.chroma = 422;
    avif.primaries = 9;
    avif.transfer = 16;
    avif.frames = {photo};
    zvtest::writeFile(decode + "yuv422-pq.avif", zvtest::writeAVIF(avif));
    avif.primaries = avif.transfer = 2;
    const CFHolder<const CFData> icc(CGColorSpaceCopyICCData(CGColorSpaceGetSRGB()));
    // The profile is copied, so the AVIF description does not depend on `icc` staying alive.
    avif.icc.assign(CFDataGetBytePtr(icc.get()),
                    CFDataGetBytePtr(icc.get()) + CFDataGetLength(icc.get()));
    // Reversing all the bytes turns the picture by 180 degrees and also reverses the channels
    // within each pixel, which makes the second image differ from the first.
    avif.frames = {photo, Bytes(photo.rbegin(), photo.rend())};
    zvtest::writeFile(decode + "sequence-icc.avif", zvtest::writeAVIF(avif));

    // Analysis bitmaps: bitmap info (4 bytes, little-endian), extra row bytes, pixels.
    const std::string analyze = corpus + "/fuzz_analyze/";
    const struct {
        const char* name;
        CGBitmapInfo info;
        uint8_t pad;
        CGImageRef image;
    } bitmaps[] = {
        {"poster-2002", 0x2002, 0, poster.image.get()},
        {"flower-4002", 0x4002, 0, flower.image.get()},
        {"emblem-0002", 0x0002, 0, emblem.image.get()},
        {"garden-2006-pad8", 0x2006, 8, garden.image.get()},
        {"flower-2001-pad4", 0x2001, 4, flower.image.get()},
    };
    for (const auto& b : bitmaps) {
        // A row is 22 * 4 = 88 bytes plus the padding; a pad of 8 gives 96, or 2112 bytes for 22
        // rows.
        const Bytes pixels = shrink(b.image, 22, 22, b.info, 88 + b.pad);
        if (pixels.empty()) return 1;
        // The header must match what fuzz_analyze reads back: info at byte 0, padding at byte 4,
        // pixels from byte 5. The padding bytes of the rows are stored too, since the fuzzer steps
        // by the same row length.
        Bytes seed(5);
        std::memcpy(seed.data(), &b.info, 4);
        seed[4] = b.pad;
        seed.insert(seed.end(), pixels.begin(), pixels.end());
        zvtest::writeFile(analyze + b.name, seed);
    }
    return 0;
}
