// Writes one small image file of each format and kind the decoders take into a folder, by the
// codecs' own encoders (tests/support): PNG of every colour type, 16-bit, interlaced, palette with
// transparency, with ICC profiles; JPEG in grey, RGB, CMYK and YCCK, progressive, with an ICC
// profile and each EXIF orientation; WebP lossy and lossless with alpha; GIF plain, interlaced and
// transparent. The browser tests (web/test/) compare the module's records of them with the tool's.
// Usage: zvui_write_format_matrix FOLDER
#include "support/GIFWriter.h"
#include "support/ImageWriters.h"
#include "support/TestProfiles.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using zvtest::Bytes;

constexpr uint32_t kWidth = 45, kHeight = 34;

// A picture with a few large areas of distinct colours over a gradient, so that the analysis
// finds a background, text colours and dominant colours of different weights.
void colourAt(uint32_t x, uint32_t y, uint8_t rgb[3]) {
    const bool disc = std::hypot(double(x) - 28.0, double(y) - 15.0) < 9.5;
    const bool band = y >= 26;
    rgb[0] = disc ? 236 : band ? 30 : uint8_t(40 + x * 3);
    rgb[1] = disc ? 196 : band ? 62 : uint8_t(90 + y * 2);
    rgb[2] = disc ? 40 : band ? 120 : uint8_t(150 - x);
}

uint8_t alphaAt(uint32_t x, uint32_t y) {
    return x < 6 ? 0 : uint8_t(std::min<uint32_t>(255, 120 + x * 4 + y));
}

uint8_t greyAt(uint32_t x, uint32_t y) {
    uint8_t rgb[3];
    colourAt(x, y, rgb);
    return uint8_t((rgb[0] * 3 + rgb[1] * 6 + rgb[2]) / 10);
}

// Rows of `samples` samples a pixel at `depth` bits (16 big-endian, the low byte varied too).
Bytes raster(unsigned samples, int depth,
             const std::function<void(uint32_t, uint32_t, uint8_t*)>& px) {
    Bytes raw;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t value[4];
            px(x, y, value);
            for (unsigned s = 0; s < samples; ++s) {
                raw.push_back(value[s]);
                if (depth == 16) raw.push_back(uint8_t((value[s] * 7 + x + y) & 0xFF));
            }
        }
    return raw;
}

void rgbPixel(uint32_t x, uint32_t y, uint8_t* out) {
    colourAt(x, y, out);
}
void rgbaPixel(uint32_t x, uint32_t y, uint8_t* out) {
    colourAt(x, y, out);
    out[3] = alphaAt(x, y);
}
void greyPixel(uint32_t x, uint32_t y, uint8_t* out) {
    out[0] = greyAt(x, y);
}
void greyAlphaPixel(uint32_t x, uint32_t y, uint8_t* out) {
    out[0] = greyAt(x, y);
    out[1] = alphaAt(x, y);
}

// A palette of the picture's colours quantised to 3-3-2 bits, and each pixel's index.
void indexed(Bytes& palette, Bytes& indices) {
    for (unsigned i = 0; i < 256; ++i) {
        palette.push_back(uint8_t(((i >> 5) & 7) * 255 / 7));
        palette.push_back(uint8_t(((i >> 2) & 7) * 255 / 7));
        palette.push_back(uint8_t((i & 3) * 255 / 3));
    }
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t rgb[3];
            colourAt(x, y, rgb);
            indices.push_back(uint8_t((rgb[0] >> 5) << 5 | (rgb[1] >> 5) << 2 | rgb[2] >> 6));
        }
}

zvtest::PNGFile png(int type, int depth, unsigned samples,
                    void (*pixel)(uint32_t, uint32_t, uint8_t*)) {
    zvtest::PNGFile file;
    file.width = kWidth;
    file.height = kHeight;
    file.type = type;
    file.depth = depth;
    file.raw = raster(samples, depth, pixel);
    return file;
}

zvtest::JPEGFile jpeg(int components) {
    zvtest::JPEGFile file;
    file.width = kWidth;
    file.height = kHeight;
    file.components = components;
    file.pixels = raster(unsigned(components), 8, [&](uint32_t x, uint32_t y, uint8_t* out) {
        uint8_t rgb[3];
        colourAt(x, y, rgb);
        if (components == 1) {
            out[0] = greyAt(x, y);
        } else if (components == 3) {
            std::copy(rgb, rgb + 3, out);
        } else { // naive CMYK ink
            const uint8_t k = uint8_t(255 - std::max({rgb[0], rgb[1], rgb[2]}));
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t(255 - rgb[c] - k);
            out[3] = k;
        }
    });
    return file;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zvui_write_format_matrix FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& name, const Bytes& bytes) {
        zvtest::writeFile((folder / name).string(), bytes);
    };

    write("png-rgb.png", zvtest::writePNG(png(2, 8, 3, rgbPixel)));
    write("png-rgba.png", zvtest::writePNG(png(6, 8, 4, rgbaPixel)));
    write("png-grey.png", zvtest::writePNG(png(0, 8, 1, greyPixel)));
    write("png-grey-alpha.png", zvtest::writePNG(png(4, 8, 2, greyAlphaPixel)));
    write("png-rgb16.png", zvtest::writePNG(png(2, 16, 3, rgbPixel)));
    write("png-rgba16.png", zvtest::writePNG(png(6, 16, 4, rgbaPixel)));
    zvtest::PNGFile interlaced = png(6, 8, 4, rgbaPixel);
    interlaced.interlaced = true;
    write("png-interlaced.png", zvtest::writePNG(interlaced));
    zvtest::PNGFile palette;
    palette.width = kWidth;
    palette.height = kHeight;
    palette.type = 3;
    indexed(palette.palette, palette.raw);
    for (unsigned i = 0; i < 256; ++i)
        palette.trns.push_back(i % 7 == 0 ? 90 : 255);
    write("png-palette.png", zvtest::writePNG(palette));
    zvtest::PNGFile rgbICC = png(2, 8, 3, rgbPixel);
    rgbICC.icc = testprofiles::linearRGB();
    write("png-icc.png", zvtest::writePNG(rgbICC));
    zvtest::PNGFile greyICC = png(0, 8, 1, greyPixel);
    greyICC.icc = testprofiles::linearGray();
    write("png-grey-icc.png", zvtest::writePNG(greyICC));

    write("jpeg-rgb.jpg", zvtest::writeJPEG(jpeg(3)));
    write("jpeg-grey.jpg", zvtest::writeJPEG(jpeg(1)));
    write("jpeg-cmyk.jpg", zvtest::writeJPEG(jpeg(4)));
    zvtest::JPEGFile ycck = jpeg(4);
    ycck.ycck = true;
    write("jpeg-ycck.jpg", zvtest::writeJPEG(ycck));
    zvtest::JPEGFile cmykICC = jpeg(4);
    cmykICC.icc = testprofiles::naiveCMYK();
    write("jpeg-cmyk-icc.jpg", zvtest::writeJPEG(cmykICC));
    zvtest::JPEGFile progressive = jpeg(3);
    progressive.progressive = true;
    write("jpeg-progressive.jpg", zvtest::writeJPEG(progressive));
    zvtest::JPEGFile rgbJPEGICC = jpeg(3);
    rgbJPEGICC.icc = testprofiles::linearRGB();
    write("jpeg-icc.jpg", zvtest::writeJPEG(rgbJPEGICC));
    for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
        zvtest::JPEGFile oriented = jpeg(3);
        oriented.exif = zvtest::exifOrientation(orientation, orientation % 2 == 0);
        write("jpeg-orientation-" + std::to_string(orientation) + ".jpg",
              zvtest::writeJPEG(oriented));
    }

    const Bytes rgba = raster(4, 8, rgbaPixel);
    const Bytes opaque = raster(4, 8, [](uint32_t x, uint32_t y, uint8_t* out) {
        colourAt(x, y, out);
        out[3] = 255;
    });
    write("webp-lossy.webp", zvtest::writeWebP(kWidth, kHeight, opaque, false));
    write("webp-lossy-alpha.webp", zvtest::writeWebP(kWidth, kHeight, rgba, false));
    write("webp-lossless-alpha.webp", zvtest::writeWebP(kWidth, kHeight, rgba, true));

    zvtest::GIFFile gif;
    gif.width = kWidth;
    gif.height = kHeight;
    zvtest::GIFFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    indexed(gif.palette, frame.indices);
    gif.frames = {frame};
    write("gif.gif", zvtest::writeGIF(gif));
    gif.frames[0].interlaced = true;
    write("gif-interlaced.gif", zvtest::writeGIF(gif));
    gif.frames[0].interlaced = false;
    gif.frames[0].transparent = 0;
    write("gif-transparent.gif", zvtest::writeGIF(gif));
    return 0;
}
