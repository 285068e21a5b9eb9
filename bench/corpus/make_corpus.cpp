// Makes a corpus of photographs for the corpus run: each source image (turned upright) enlarged
// to WIDTHxHEIGHT with the platform's resampling and written as a baseline JPEG, quality 90.
// Usage: zvui_make_corpus WIDTH HEIGHT COUNT OUTDIR SOURCE...
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/ImageIO.h>

#include "support/ImageWriters.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT COUNT OUTDIR SOURCE...\n", argv[0]);
        return 2;
    }
    // Text that holds no number parses as 0 here and in COUNT, and a COUNT of zero or less writes
    // nothing and still returns 0.
    const size_t width = std::strtoul(argv[1], nullptr, 10);
    const size_t height = std::strtoul(argv[2], nullptr, 10);
    const int count = std::atoi(argv[3]);
    const std::string out = argv[4];
    // Every source is decoded before the first photograph is written, so an unreadable file ends
    // the run with no output made.
    std::vector<CFHolder<CGImage>> sources;
    for (int i = 5; i < argc; ++i) {
        ZVImageDecodeResult result = ZVImageDecodeFile(argv[i]);
        if (!result) {
            std::fprintf(stderr, "%s: %s\n", argv[i], result.message.c_str());
            return 1;
        }
        // The turn is put into the pixels because the JPEG below is given no orientation.
        sources.emplace_back(ZVImageCreateUpright(result.image.get(), result.orientation));
    }
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    for (int n = 0; n < count; ++n) {
        // Sources repeat in turn: with 3 of them and COUNT 5 the order is 0, 1, 2, 0, 1.
        CGImageRef source = sources[static_cast<size_t>(n) % sources.size()].get();
        CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, rgb,
                                                     kCGImageAlphaNoneSkipLast);
        if (!context) return 1;
        // The source fills the whole rectangle, so its proportions change when they differ from
        // WIDTH to HEIGHT.
        CGContextDrawImage(
            context, CGRect{{0, 0}, {static_cast<double>(width), static_cast<double>(height)}},
            source);
        const auto* pixels = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
        zvtest::JPEGFile photo;
        photo.width = static_cast<uint32_t>(width);
        photo.height = static_cast<uint32_t>(height);
        photo.pixels.resize(width * height * 3);
        // Rows have no padding, so one index covers the image: pixel 2 reads bytes 8 to 10 and
        // writes 6 to 8.
        for (size_t i = 0; i < width * height; ++i) {
            photo.pixels[i * 3] = pixels[i * 4];
            photo.pixels[i * 3 + 1] = pixels[i * 4 + 1];
            photo.pixels[i * 3 + 2] = pixels[i * 4 + 2];
        }
        // `pixels` points into the context's own memory, so the release waits until the copy is
        // done.
        CGContextRelease(context);
        char name[64];
        std::snprintf(name, sizeof name, "/photo-%03d.jpg", n);
        try {
            zvtest::writeFile(out + name, zvtest::writeJPEG(photo));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    CGColorSpaceRelease(rgb);
    return 0;
}
