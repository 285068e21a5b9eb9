/*
 * Builds a fixed list of encoded PNG, JPEG, GIF and WebP images, each with a readable name and a
 * flag for whether it streams. One seeded generator goes through the four add functions in turn;
 * each loops over its variants and the shared shapes, draws pixel values with samples and hands
 * them to the matching writer. As the generator is shared, a draw added in one place changes the
 * pixels of the images after it. Variants that do not stream are kept to the 40x17 shape.
 */
#include "StreamedImages.h"

#include "GIFWriter.h"
#include "TestProfiles.h"

#include <png.h>
#include <webp/mux.h>

#include <algorithm>
#include <random>
#include <utility>

namespace zvtest {
namespace {

struct Shape {
    uint32_t width, height;
};

// Square, wide, tall, single rows and columns, odd and even margins, shrunk and enlarged.
constexpr Shape kShapes[] = {{1, 1},   {2, 1},   {1, 2},    {1, 9},   {9, 1},   {22, 22},
                             {23, 23}, {5, 9},   {9, 5},    {40, 17}, {17, 40}, {64, 3},
                             {3, 64},  {31, 30}, {100, 45}, {46, 101}};

std::string sizeName(const Shape& shape) {
    return std::to_string(shape.width) + "x" + std::to_string(shape.height);
}

// Samples of `bits` each: runs of a value, as in artwork, with noise and the extremes between.
Bytes samples(size_t count, unsigned bits, std::mt19937& random) {
    Bytes out;
    const unsigned top = (1u << bits) - 1;
    unsigned value = 0;
    for (size_t i = 0; i < count; ++i) {
        // Pick 0 gives zero, 1 the maximum, 2 to 4 a fresh value; 5 to 7 keep the previous sample,
        // which makes the runs.
        const unsigned pick = random() % 8;
        if (pick == 0)
            value = 0;
        else if (pick == 1)
            value = top;
        else if (pick < 5)
            value = random() & top;
        out.push_back(static_cast<uint8_t>(value));
    }
    return out;
}

// `count` samples packed `bits` to a byte (1, 2, 4, 8) or as big-endian pairs (16), per row.
Bytes pngRows(const Shape& shape, size_t perPixel, unsigned bits, std::mt19937& random) {
    Bytes raw;
    for (uint32_t y = 0; y < shape.height; ++y) {
        // At 16 bits only the high bytes come from samples, so runs and extremes survive there
        // while the low bytes are plain noise.
        const Bytes row = samples(size_t{shape.width} * perPixel, bits == 16 ? 8 : bits, random);
        if (bits == 16) {
            for (uint8_t b : row)
                raw.insert(raw.end(), {b, static_cast<uint8_t>(random())});
        } else if (bits == 8) {
            raw.insert(raw.end(), row.begin(), row.end());
        } else {
            // Each row starts on a new byte, as PNG requires, so the length rounds up: 9 samples
            // of 1 bit take 2 bytes.
            Bytes packed((row.size() * bits + 7) / 8);
            // The leftmost sample takes the highest bits. At 2 bits, sample 1 is shifted by 8 - 2
            // - 2 = 4 and sample 3 by 0; sample 5 lands in byte 1, shifted by 4.
            for (size_t i = 0; i < row.size(); ++i)
                packed[i * bits / 8] |= static_cast<uint8_t>(row[i] << (8 - bits - i * bits % 8));
            raw.insert(raw.end(), packed.begin(), packed.end());
        }
    }
    return raw;
}

struct Profiles {
    Bytes gray = testprofiles::linearGray();
    Bytes rgb = testprofiles::linearRGB();
    Bytes cmyk = testprofiles::naiveCMYK();
};

// Crosses each pixel format with and without a profile, plain and interlaced. A pair of variant
// and profile choice yields 16 plain images and 1 interlaced, so the 13 variants give 442.
void addPNGs(std::vector<StreamedImage>& out, const Profiles& profiles, std::mt19937& random) {
    struct Variant {
        const char* name;
        int type;
        int depth;
        size_t samples; // per pixel
        bool trns;      // palette transparency
    };
    const Variant variants[] = {
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, 1, false},
        {"grey4", PNG_COLOR_TYPE_GRAY, 4, 1, false},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8, 1, false},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16, 1, false},
        {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, false},
        {"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2, false},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2, 1, false},
        {"palette8", PNG_COLOR_TYPE_PALETTE, 8, 1, false},
        {"palette8trns", PNG_COLOR_TYPE_PALETTE, 8, 1, true},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, 3, false},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, 3, false},
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, false},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, false},
    };
    for (const Variant& v : variants) {
        // Palette types carry the colour bit too, so they take the RGB profile and only the grey
        // types the grey one.
        const bool grey = (v.type & PNG_COLOR_MASK_COLOR) == 0;
        for (const bool icc : {false, true}) {
            for (const bool interlaced : {false, true}) {
                for (const Shape& shape : kShapes) {
                    if (interlaced && shape.width != 40) continue; // a few: they do not stream
                    PNGFile file;
                    file.width = shape.width;
                    file.height = shape.height;
                    file.type = v.type;
                    file.depth = v.depth;
                    file.interlaced = interlaced;
                    // Rows follow each other without gaps, since writePNG gets the row length back
                    // from the total: grey1 at 40x17 is 5 × 17 = 85 bytes.
                    file.raw = pngRows(shape, v.samples, v.depth, random);
                    if (v.type == PNG_COLOR_TYPE_PALETTE) {
                        // The table has an entry for each index the depth can hold (4 at 2 bits,
                        // 256 at 8), so random samples stay in range.
                        const size_t entries = size_t{1} << v.depth;
                        file.palette = samples(entries * 3, 8, random);
                        // Half the entries get an alpha value; PNG treats the rest as opaque.
                        if (v.trns) file.trns = samples(entries / 2, 8, random);
                    }
                    if (icc) file.icc = grey ? profiles.gray : profiles.rgb;
                    out.push_back({std::string("png ") + v.name + (icc ? " icc" : "") +
                                       (interlaced ? " interlaced " : " ") + sizeName(shape),
                                   writePNG(file), !interlaced});
                }
            }
        }
    }
}

void addJPEGs(std::vector<StreamedImage>& out, const Profiles& profiles, std::mt19937& random) {
    struct Variant {
        const char* name;
        int components;
        bool ycck;
        bool adobeMarker;
    };
    const Variant variants[] = {{"grey", 1, false, true},
                                {"rgb", 3, false, true},
                                {"cmyk-adobe", 4, false, true},
                                {"cmyk", 4, false, false},
                                {"ycck", 4, true, true}};
    for (const Variant& v : variants) {
        for (const bool progressive : {false, true}) {
            for (const bool icc : {false, true}) {
                for (const uint16_t orientation : {1, 2, 3, 6}) {
                    for (const Shape& shape : kShapes) {
                        // Orientation 2 mirrors within a row, so the rows keep their order; 3
                        // turns the image upside down and 6 swaps rows and columns.
                        const bool streams = orientation <= 2;
                        // Past this test and the next, four-component images with a profile come
                        // in 9x5 and 17x40, for orientations 1 and 2 only.
                        if (!streams && shape.width != 40) continue; // a few: they do not stream
                        // CMYK profiles cost a transform each: a few shapes.
                        if (icc && v.components == 4 && shape.height != 5 && shape.height != 40)
                            continue;
                        JPEGFile file;
                        file.width = shape.width;
                        file.height = shape.height;
                        file.components = v.components;
                        file.pixels =
                            samples(size_t{shape.width} * shape.height * v.components, 8, random);
                        file.progressive = progressive;
                        file.ycck = v.ycck;
                        file.adobeMarker = v.adobeMarker;
                        // Orientation 1 is written as an absent tag rather than a tag of 1.
                        if (orientation != 1) file.exif = exifOrientation(orientation, true);
                        if (icc)
                            file.icc = v.components == 1   ? profiles.gray
                                       : v.components == 3 ? profiles.rgb
                                                           : profiles.cmyk;
                        out.push_back({std::string("jpeg ") + v.name +
                                           (progressive ? " progressive" : " baseline") +
                                           (icc ? " icc" : "") + " orientation " +
                                           std::to_string(orientation) + " " + sizeName(shape),
                                       writeJPEG(file), streams});
                    }
                }
            }
        }
    }
}

// Varies where the frame lies on the screen, its colour table and its row order. Frame sizes
// derive from the screen: at 40x17, inset is 37x14 at (1, 2), inside the edges, and clipped is
// 44x21 at (2, 1), reaching 6 columns and 5 rows beyond them.
void addGIFs(std::vector<StreamedImage>& out, std::mt19937& random) {
    struct Variant {
        const char* name;
        int left, top;    // the frame's offset, in screen pixels
        int grow;         // the frame's size minus the screen's
        bool transparent; // index 0 is clear
        bool local;       // a local colour table
        bool interlaced;
    };
    const Variant variants[] = {{"whole", 0, 0, 0, false, false, false},
                                {"transparent", 0, 0, 0, true, false, false},
                                {"inset", 1, 2, -3, true, true, false},
                                {"clipped", 2, 1, 4, false, false, false},
                                {"interlaced", 0, 0, 0, true, false, true}};
    for (const Variant& v : variants) {
        for (const Shape& shape : kShapes) {
            if (v.interlaced && shape.width != 40) continue; // a few: they do not stream
            GIFFile file;
            file.width = static_cast<uint16_t>(shape.width);
            file.height = static_cast<uint16_t>(shape.height);
            file.palette = samples(16 * 3, 8, random);
            GIFFrame frame;
            frame.left = static_cast<uint16_t>(v.left);
            frame.top = static_cast<uint16_t>(v.top);
            // Signed arithmetic with a floor of 1: an inset frame on a screen 2 wide would be -1
            // and becomes 1. On a 1x1 screen its offset then puts the whole frame outside.
            frame.width = static_cast<uint16_t>(std::max<int>(1, int(shape.width) + v.grow));
            frame.height = static_cast<uint16_t>(std::max<int>(1, int(shape.height) + v.grow));
            frame.interlaced = v.interlaced;
            if (v.local) frame.palette = samples(32 * 3, 8, random);
            // 5 bits reach 31 for the 32 local entries, 4 bits reach 15 for the 16 global ones, so
            // an index never exceeds its table.
            frame.indices = samples(size_t{frame.width} * frame.height, v.local ? 5 : 4, random);
            frame.transparent = v.transparent ? 0 : -1;
            file.frames.push_back(frame);
            out.push_back({std::string("gif ") + v.name + " " + sizeName(shape), writeGIF(file),
                           !v.interlaced});
        }
    }
}

void addWebPs(std::vector<StreamedImage>& out, const Profiles& profiles, std::mt19937& random) {
    for (const bool lossless : {false, true}) {
        for (const bool alpha : {false, true}) {
            for (const bool icc : {false, true}) {
                for (const uint16_t orientation : {1, 2, 6}) {
                    for (const Shape& shape : kShapes) {
                        const bool streams = orientation <= 2;
                        if (!streams && shape.width != 40) continue; // a few: they do not stream
                        Bytes rgba = samples(size_t{shape.width} * shape.height * 4, 8, random);
                        if (!alpha)
                            for (size_t i = 3; i < rgba.size(); i += 4)
                                rgba[i] = 255;
                        // Big-endian here and little-endian for JPEG, so both byte orders are
                        // exercised.
                        const Bytes exif =
                            orientation != 1 ? exifOrientation(orientation, false) : Bytes();
                        out.push_back(
                            {std::string("webp ") + (lossless ? "lossless" : "lossy") +
                                 (alpha ? " alpha" : "") + (icc ? " icc" : "") + " orientation " +
                                 std::to_string(orientation) + " " + sizeName(shape),
                             webpWithChunks(writeWebP(shape.width, shape.height, rgba, lossless),
                                            icc ? profiles.rgb : Bytes(), exif),
                             streams});
                    }
                }
            }
        }
    }
}

} // namespace

// An image without metadata is returned as it is. Otherwise the mux copies its inputs (the
// trailing 1s), gets a profile or Exif chunk only when there are bytes for it, and allocates the
// assembled file, which is copied out before it is freed separately from the mux.
Bytes webpWithChunks(const Bytes& image, const Bytes& icc, const Bytes& exif) {
    if (icc.empty() && exif.empty()) return image;
    WebPMux* mux = WebPMuxNew();
    const WebPData imageData{image.data(), image.size()};
    WebPMuxSetImage(mux, &imageData, 1);
    const WebPData iccData{icc.data(), icc.size()}, exifData{exif.data(), exif.size()};
    if (!icc.empty()) WebPMuxSetChunk(mux, "ICCP", &iccData, 1);
    if (!exif.empty()) WebPMuxSetChunk(mux, "EXIF", &exifData, 1);
    WebPData assembled;
    WebPMuxAssemble(mux, &assembled);
    Bytes out(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return out;
}

const std::vector<StreamedImage>& streamedImages() {
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls build nothing.
    static const std::vector<StreamedImage> images = [] {
        // The standard fixes the output of mt19937 for a given seed, and samples uses raw draws
        // instead of a distribution, so the source pixels do not depend on the standard library.
        std::mt19937 random(23);
        const Profiles profiles;
        std::vector<StreamedImage> out;
        addPNGs(out, profiles, random);
        addJPEGs(out, profiles, random);
        addGIFs(out, random);
        addWebPs(out, profiles, random);
        return out;
    }();
    return images;
}

} // namespace zvtest
