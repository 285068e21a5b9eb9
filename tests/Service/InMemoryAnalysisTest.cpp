// The in-memory entries give the reports of analyzeImageFile: encoded bytes as the same file, and
// pixels as a PNG file holding them; and every failure carries its decoder status.
#include <ZVUIService/InMemoryAnalysis.h>

#include "support/Process.h"

#include "support/HostileFiles.h"
#include "support/ImageWriters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zvui {
namespace {

namespace fs = std::filesystem;

const std::string kSamples = ZVUI_SAMPLES_DIR;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// buffer, since the stream iterator then starts at its end.
zvtest::Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The JSON text stands for the whole report, and its doubles survive the round trip, so equal text
// means equal colours to the last bit. The status is compared apart because a failure's JSON holds
// only the file and the error.
void expectSameReport(const ImageReport& actual, const ImageReport& expected) {
    EXPECT_EQ(reportToJsonText(actual, 0, -1), reportToJsonText(expected, 0, -1));
    EXPECT_EQ(actual.status, expected.status) << expected.file;
}

TEST(InMemoryAnalysis, BytesGiveTheFilesReportOverSamplesAndHostileFiles) {
    const std::string dir = test::makeTempDir();
    std::vector<std::pair<std::string, zvtest::Bytes>> files;
    for (const auto& entry : fs::directory_iterator(kSamples)) {
        // Files other than .md go in whether or not they decode, as a refusal must match too.
        if (entry.path().extension() != ".md")
            files.emplace_back(entry.path().string(), readFile(entry.path().string()));
    }
    for (const auto& file : zvtest::hostileFiles(kSamples)) {
        // The hostile bytes are also written to disk because analyzeImageFile needs a real file.
        // The same path then names the in-memory bytes, or the reports would differ in their file
        // field.
        files.emplace_back(dir + "/" + file.name, file.bytes);
        zvtest::writeFile(files.back().first, file.bytes);
    }
    // The second, lower limit sends images of more than 300,000 pixels down the refusal path, so
    // both entries must refuse alike.
    for (const uint64_t maxPixels : {defaultMaxPixels(), uint64_t{300'000}}) {
        AnalysisOptions options;
        options.maxPixels = maxPixels;
        for (const auto& [path, bytes] : files) {
            expectSameReport(analyzeImageData(bytes.data(), bytes.size(), path, options),
                             analyzeImageFile(path, options));
        }
    }
    fs::remove_all(dir);
}

// Each way an analysis ends has its status: the decoder's refusals, the square version over the
// limit, and a failure after decoding (a square version too large for an image context).
TEST(InMemoryAnalysis, FailuresCarryTheirStatus) {
    const std::string dir = test::makeTempDir();
    zvtest::PNGFile wide;
    wide.width = 40;
    wide.height = 10;
    wide.raw.assign(size_t{10} * 40 * 3, 90);
    const zvtest::Bytes widePNG = zvtest::writePNG(wide);
    zvtest::writeFile(dir + "/wide.png", widePNG);
    zvtest::writeFile(dir + "/text.png", {'t', 'e', 'x', 't'});
    // Sixty bytes keep the 8-byte signature and the 25-byte IHDR chunk, so the file is still known
    // as a PNG but its data ends early: corrupt, not unknownFormat.
    zvtest::writeFile(dir + "/cut.png", zvtest::Bytes(widePNG.begin(), widePNG.begin() + 60));
    zvtest::PNGFile strip;
    strip.width = 20000; // its square version has more pixels than an image context takes
    strip.height = 1;
    strip.raw.assign(size_t{20000} * 3, 200);
    zvtest::writeFile(dir + "/strip.png", zvtest::writePNG(strip));
    fs::create_directories(dir + "/folder");
    // The limit is inclusive and also applies to the square version: 40 x 10 is 400 pixels,
    // refused at 399, while its square of 1600 passes at 1600 and fails at 1599. A limit of 0
    // means none, which lets the strip's 20,000 pixels reach the later failure.
    const struct {
        std::string file;
        uint64_t maxPixels;
        ReportStatus status;
    } cases[] = {
        {"wide.png", 1600, ReportStatus::analysed},
        {"wide.png", 399, ReportStatus::tooLarge},  // the image itself
        {"wide.png", 1599, ReportStatus::tooLarge}, // its 40 x 40 square version
        {"text.png", 1000, ReportStatus::unknownFormat},
        {"cut.png", 1000, ReportStatus::corrupt},
        {"missing.png", 1000, ReportStatus::cannotReadFile},
        {"folder", 1000, ReportStatus::cannotReadFile},
        {"strip.png", 0, ReportStatus::failedAfterDecoding},
    };
    for (const auto& c : cases) {
        AnalysisOptions options;
        options.maxPixels = c.maxPixels;
        const ImageReport report = analyzeImageFile(dir + "/" + c.file, options);
        EXPECT_EQ(report.status, c.status) << c.file << " " << c.maxPixels;
        // Only analysed counts as ok, and the error text must be empty in just that case.
        EXPECT_EQ(report.ok(), c.status == ReportStatus::analysed) << report.error;
        EXPECT_EQ(report.error.empty(), report.ok()) << c.file;
    }
    fs::remove_all(dir);
}

// Pixels in memory and a PNG file of them (RGB, or RGBA with straight alpha).
struct PixelCase {
    uint32_t width, height;
    size_t channels;
    // Rows from the top without padding: width * height * channels bytes.
    zvtest::Bytes pixels;
};

// Red and green are ramps over x and y that wrap at 256, shifted by the seed so that cases differ.
PixelCase makePixels(uint32_t width, uint32_t height, size_t channels, unsigned seed) {
    PixelCase c{width, height, channels, {}};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            c.pixels.push_back(static_cast<uint8_t>(seed * 37 + x * 5));
            c.pixels.push_back(static_cast<uint8_t>(seed * 11 + y * 3));
            // Blue is a checkerboard of 7 x 5 cells: pixel (7, 0) sums to 1 and gets 230, pixel
            // (7, 5) sums to 2 and gets 20.
            c.pixels.push_back(static_cast<uint8_t>((x / 7 + y / 5) % 2 ? 230 : 20));
            // Alpha is 0 along the first row and column, so fully transparent pixels are covered
            // too; with seed 6, pixel (5, 10) gets 300 % 256 = 44.
            if (channels == 4) c.pixels.push_back(static_cast<uint8_t>((x * y * seed) % 256));
        }
    }
    return c;
}

zvtest::Bytes pngOf(const PixelCase& c) {
    zvtest::PNGFile file;
    file.width = c.width;
    file.height = c.height;
    file.type = c.channels == 4 ? 6 : 2; // RGBA, RGB
    file.raw = c.pixels;
    return zvtest::writePNG(file);
}

TEST(InMemoryAnalysis, PixelsGiveThePNGFileOfThemsReport) {
    // A single pixel, wide, tall and square shapes, with both channel counts among them.
    const PixelCase cases[] = {
        makePixels(1, 1, 3, 1),   makePixels(64, 48, 3, 2), makePixels(48, 64, 4, 3),
        makePixels(200, 3, 4, 4), makePixels(3, 200, 3, 5), makePixels(22, 22, 4, 6),
        makePixels(22, 22, 3, 7),
    };
    const AnalysisOptions options;
    for (const PixelCase& c : cases) {
        const zvtest::Bytes png = pngOf(c);
        expectSameReport(
            analyzeImagePixels(c.pixels.data(), c.width, c.height, c.channels, "x", options),
            analyzeImageData(png.data(), png.size(), "x", options));
    }
}

TEST(InMemoryAnalysis, PixelsOverTheLimitAreRefused) {
    const PixelCase c = makePixels(11, 10, 3, 1);
    AnalysisOptions options;
    // One less than the 11 x 10 = 110 pixels, so the image itself is refused, before its square
    // matters.
    options.maxPixels = 109;
    const ImageReport report =
        analyzeImagePixels(c.pixels.data(), c.width, c.height, c.channels, "x", options);
    EXPECT_EQ(report.status, ReportStatus::tooLarge);
    EXPECT_EQ(report.error, "image of 11 x 10 pixels is over the limit of 109 pixels");
    // Exactly the 11 x 11 square version; 110 would admit the image but not its square.
    options.maxPixels = 121;
    EXPECT_TRUE(
        analyzeImagePixels(c.pixels.data(), c.width, c.height, c.channels, "x", options).ok());
}

} // namespace
} // namespace zvui
