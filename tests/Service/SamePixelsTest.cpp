// The same pixels stored as PNG, GIF and lossless AVIF files give the same analysis, byte for
// byte as JSON, and the same as the pixels handed over directly.
#include <ZVUIService/InMemoryAnalysis.h>
#include <ZVUIService/Report.h>

#include "support/AVIFWriter.h"
#include "support/GIFWriter.h"
#include "support/ImageWriters.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zvui {
namespace {

using zvtest::Bytes;

// The report as JSON without the file's name.
std::string analysisOf(const Bytes& bytes, const std::string& name) {
    ImageReport report = analyzeImageData(bytes.data(), bytes.size(), name, {});
    EXPECT_TRUE(report.ok()) << name << ": " << report.error;
    report.file.clear();
    return reportToJsonText(report, 0, -1);
}

TEST(SamePixelsTest, PNGGIFAndLosslessAVIFGiveTheSameAnalysis) {
    struct Case {
        uint32_t width, height;
        size_t colours;
        bool transparent; // colour 0 is clear
    };
    const Case cases[] = {{31, 23, 200, true}, {16, 40, 12, false}, {22, 22, 256, false}};
    std::mt19937 random(17);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Bytes palette(c.colours * 3);
        for (uint8_t& b : palette)
            b = uint8_t(random());
        zvtest::GIFFrame frame;
        frame.width = uint16_t(c.width);
        frame.height = uint16_t(c.height);
        frame.transparent = c.transparent ? 0 : -1;
        Bytes rgba; // straight alpha
        for (size_t i = 0; i < size_t{c.width} * c.height; ++i) {
            // Runs of a colour, as in artwork, with noise between them.
            const size_t index = (i / 5 % 3 == 0 ? random() : i / 7) % c.colours;
            frame.indices.push_back(uint8_t(index));
            const bool clear = c.transparent && index == 0;
            rgba.insert(rgba.end(),
                        {clear ? uint8_t(0) : palette[index * 3],
                         clear ? uint8_t(0) : palette[index * 3 + 1],
                         clear ? uint8_t(0) : palette[index * 3 + 2], uint8_t(clear ? 0 : 255)});
        }
        zvtest::PNGFile png;
        png.width = c.width;
        png.height = c.height;
        png.type = 6; // RGBA
        png.raw = rgba;
        zvtest::AVIFFile avif;
        avif.width = c.width;
        avif.height = c.height;
        avif.lossless = true;
        avif.alpha = c.transparent;
        avif.frames = {rgba};

        const std::string fromPNG = analysisOf(zvtest::writePNG(png), "same.png");
        EXPECT_EQ(
            analysisOf(zvtest::writeGIF({frame.width, frame.height, palette, {frame}}), "same.gif"),
            fromPNG);
        EXPECT_EQ(analysisOf(zvtest::writeAVIF(avif), "same.avif"), fromPNG);
        ImageReport pixels = analyzeImagePixels(rgba.data(), c.width, c.height, 4, "pixels", {});
        pixels.file.clear();
        EXPECT_EQ(reportToJsonText(pixels, 0, -1), fromPNG);
    }
}

} // namespace
} // namespace zvui
