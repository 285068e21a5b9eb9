// The tool's analysis of files: drawing the square version a canvas row at a time gives the
// reports that drawing the square image gives, byte for byte as JSON, over the samples and a
// folder of every kind of file the decoders take.
#include <ZVUIService/ImageAnalysis.h>
#include <ZVUIService/InMemoryAnalysis.h>
#include <ZVUIService/Report.h>
#include <ZVUIService/Thumbnail.h>

#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>

#include "support/AVIFWriter.h"
#include "support/AllocationFaults.h"
#include "support/GIFWriter.h"
#include "support/ImageWriters.h"
#include "support/Process.h"
#include "support/StreamedImages.h"
#include "support/TestProfiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace zvui {
namespace {

namespace fs = std::filesystem;
using zvtest::Bytes;

Bytes noise(std::mt19937& random, size_t count, bool translucent) {
    Bytes bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    if (translucent)
        for (size_t i = 3; i < count; i += 4)
            bytes[i] = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
    return bytes;
}

// PNG, JPEG, WebP, GIF and AVIF files of odd shapes, orientations, channels and colour profiles.
void writeMixedFolder(const fs::path& folder) {
    std::mt19937 random(5);
    fs::create_directories(folder);
    const auto write = [&](const std::string& name, const Bytes& bytes) {
        zvtest::writeFile((folder / name).string(), bytes);
    };
    const auto png = [&](uint32_t w, uint32_t h, int type, int samples, int depth,
                         bool interlaced = false) {
        zvtest::PNGFile file;
        file.width = w;
        file.height = h;
        file.type = type;
        file.depth = depth;
        file.interlaced = interlaced;
        file.raw = noise(random, size_t{w} * h * samples * depth / 8, false);
        return file;
    };
    write("rgb-tall.png", zvtest::writePNG(png(3, 50, 2, 3, 8)));
    write("grey-line.png", zvtest::writePNG(png(1, 7, 0, 1, 8)));
    write("grey-alpha.png", zvtest::writePNG(png(64, 33, 4, 2, 8)));
    write("rgb16.png", zvtest::writePNG(png(33, 20, 2, 3, 16)));
    write("interlaced.png", zvtest::writePNG(png(45, 44, 6, 4, 8, true)));
    zvtest::PNGFile rgba = png(50, 3, 6, 4, 8);
    rgba.raw = noise(random, 50 * 3 * 4, true);
    write("rgba-wide.png", zvtest::writePNG(rgba));
    zvtest::PNGFile palette = png(20, 21, 3, 1, 8);
    for (uint8_t& index : palette.raw)
        index %= 4;
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 250, 250};
    palette.trns = {255, 0, 128};
    write("palette.png", zvtest::writePNG(palette));
    zvtest::PNGFile linearGrey = png(30, 12, 0, 1, 8);
    linearGrey.icc = testprofiles::linearGray();
    write("linear-grey.png", zvtest::writePNG(linearGrey));

    for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
        zvtest::JPEGFile jpeg;
        jpeg.width = 37;
        jpeg.height = 23;
        jpeg.exif = zvtest::exifOrientation(orientation, orientation % 2 == 0);
        write("oriented-" + std::to_string(orientation) + ".jpg", zvtest::writeJPEG(jpeg));
    }
    zvtest::JPEGFile grey;
    grey.width = 41;
    grey.height = 17;
    grey.components = 1;
    write("grey.jpg", zvtest::writeJPEG(grey));
    zvtest::JPEGFile cmyk;
    cmyk.width = 19;
    cmyk.height = 33;
    cmyk.components = 4;
    write("cmyk.jpg", zvtest::writeJPEG(cmyk));
    zvtest::JPEGFile linear;
    linear.width = 29;
    linear.height = 31;
    linear.icc = testprofiles::linearRGB();
    linear.pixels = noise(random, 29 * 31 * 3, false);
    write("linear.jpg", zvtest::writeJPEG(linear));
    zvtest::JPEGFile photo;
    photo.width = 1201;
    photo.height = 800;
    photo.progressive = true;
    write("photo.jpg", zvtest::writeJPEG(photo));

    write("lossy.webp", zvtest::writeWebP(31, 57, noise(random, 31 * 57 * 4, false), false));
    write("lossless-alpha.webp", zvtest::writeWebP(57, 31, noise(random, 57 * 31 * 4, true), true));

    zvtest::GIFFile gif;
    gif.width = 37;
    gif.height = 21;
    gif.palette = noise(random, 64 * 3, false);
    zvtest::GIFFrame frame;
    frame.left = 5, frame.top = 3, frame.width = 40, frame.height = 15;
    frame.transparent = 7;
    for (uint8_t index : noise(random, 40 * 15, false))
        frame.indices.push_back(index % 64);
    gif.frames = {frame};
    write("offset-transparent.gif", zvtest::writeGIF(gif));
    frame.left = frame.top = 0;
    frame.width = 37, frame.height = 21;
    frame.interlaced = true;
    frame.palette = noise(random, 256 * 3, false);
    frame.indices = noise(random, 37 * 21, false);
    gif.frames = {frame};
    write("interlaced-local.gif", zvtest::writeGIF(gif));

    zvtest::AVIFFile avif;
    avif.width = 27;
    avif.height = 44;
    avif.depth = 10;
    avif.chroma = 420;
    avif.frames = {noise(random, 27 * 44 * 4, false)};
    write("yuv420-10bit.avif", zvtest::writeAVIF(avif));
    avif.width = 44;
    avif.height = 27;
    avif.depth = 8;
    avif.chroma = 444;
    avif.alpha = true;
    avif.rotation = 1;
    avif.frames = {noise(random, 44 * 27 * 4, true)};
    write("rotated-alpha.avif", zvtest::writeAVIF(avif));
    avif.rotation = -1;
    avif.alpha = false;
    avif.primaries = 9;
    avif.transfer = 16;
    avif.frames.push_back(noise(random, 44 * 27 * 4, false));
    write("pq-sequence.avif", zvtest::writeAVIF(avif));
}

std::vector<std::string> imagesIn(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".png" || ext == ".jpg" || ext == ".webp" || ext == ".gif" || ext == ".avif")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ImageAnalysisTest, RowByRowSquareVersionGivesTheSquareCanvasReports) {
    // A folder of its own, so that runs of the suite at once cannot share it.
    const fs::path mixed = fs::path(test::makeTempDir()) / "mixed";
    writeMixedFolder(mixed);
    std::vector<std::string> files = imagesIn(ZVUI_SAMPLES_DIR);
    const std::vector<std::string> generated = imagesIn(mixed);
    files.insert(files.end(), generated.begin(), generated.end());
    ASSERT_EQ(files.size(), 8u + 27u);

    AnalysisOptions rowByRow, squareCanvas;
    squareCanvas.squareCanvas = true;
    for (const std::string& file : files) {
        const ImageReport report = analyzeImageFile(file, rowByRow);
        EXPECT_TRUE(report.ok()) << file << ": " << report.error;
        EXPECT_EQ(reportToJsonText(report, 0, -1),
                  reportToJsonText(analyzeImageFile(file, squareCanvas), 0, -1))
            << file;
    }
    fs::remove_all(mixed.parent_path());
}

// The report of the bytes decoded whole into an image, as analyzeEncodedImage makes it for an
// image that does not stream.
ImageReport frameReport(const Bytes& bytes, const AnalysisOptions& options) {
    ImageReport report;
    report.file = "image";
    if (const auto image = decodeForReport(bytes.data(), bytes.size(), options, report))
        analyzeDecodedImage(image, options, report);
    return report;
}

// Images analysed as their rows are decoded give the reports of the frame path: whole, damaged
// (the decoder's failure found after the rows comes first), and over the square version's limit
// (checked before any row is read, the data's failure still first).
TEST(ImageAnalysisTest, StreamedRowsGiveTheFramePathsReports) {
    const std::vector<zvtest::StreamedImage>& images = zvtest::streamedImages();
    for (size_t i = 0; i < images.size(); i += 3) {
        if (!images[i].streams) continue;
        const Bytes& bytes = images[i].bytes;
        Bytes damaged = bytes;
        damaged.resize(bytes.size() * 9 / 10);
        AnalysisOptions squareLimit;
        squareLimit.maxPixels = 4500; // the images, not the square versions of the largest
        struct Case {
            const char* name;
            const Bytes& bytes;
            const AnalysisOptions& options;
        };
        for (const Case& c : {Case{"whole", bytes, {}}, Case{"cut", damaged, {}},
                              Case{"square limit", bytes, squareLimit},
                              Case{"cut, square limit", damaged, squareLimit}}) {
            SCOPED_TRACE(images[i].name + ", " + c.name);
            EXPECT_EQ(
                reportToJsonText(
                    analyzeImageData(c.bytes.data(), c.bytes.size(), "image", c.options), 0, -1),
                reportToJsonText(frameReport(c.bytes, c.options), 0, -1));
        }
    }
}

const std::string kNoSquareVersion =
    "its square version cannot be made (too large for an image context)";
const std::string kNoBitmap = "it cannot be drawn into the analysis bitmap";

// The report of `width` x `height` opaque pixels, drawn a canvas row at a time or as a square
// canvas, with the pixel limit lifted.
ImageReport reportOfPixels(size_t width, size_t height, bool squareCanvas) {
    const zvtest::Bytes pixels(width * height * 3, 120);
    AnalysisOptions options;
    options.maxPixels = 0;
    options.squareCanvas = squareCanvas;
    return analyzeImagePixels(pixels.data(), width, height, 3, "pixels", options);
}

// Why the library made no analysis bitmap, in the report's words, on both ways of drawing the
// square version.
TEST(ImageAnalysisTest, AnalysisBitmapFailuresGiveTheirReasons) {
    for (const bool squareCanvas : {false, true}) {
        SCOPED_TRACE(squareCanvas ? "square canvas" : "row by row");
        // 16385 x 16385 is past the image context's 2^28 pixels.
        EXPECT_EQ(reportOfPixels(1, 16385, squareCanvas).error, kNoSquareVersion);
        EXPECT_EQ(reportOfPixels(30, 20, squareCanvas).error, "");
        AnalysisOptions options;
        options.squareCanvas = squareCanvas;
        ImageReport report;
        analyzeDecodedImage(UIImage::make(), options, report);
        EXPECT_EQ(report.error, kNoBitmap);
    }
}

TEST(ImageAnalysisDeathTest, AnalysisBitmapWithoutSRGBSpaceCannotBeDrawn) {
    const auto reasonsAsExpected = [] {
        return reportOfPixels(30, 20, false).error == kNoBitmap &&
               reportOfPixels(30, 20, true).error == kNoBitmap &&
               reportOfPixels(1, 16385, false).error == kNoSquareVersion;
    };
    // A child of its own, so that the sRGB space has not been built yet when profiles fail.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZVGraphicsUtilitiesSetProfileCreationFailsForTesting(true);
            std::_Exit(reasonsAsExpected() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Every allocation of analysing a decoded image, failed in turn: the analysis bitmap's two give
// its reason; the others std::bad_alloc, a refusing engine or a report all the same.
TEST(ImageAnalysisTest, AnalysisBitmapWithoutMemoryCannotBeDrawn) {
    const zvtest::Bytes pixels(30 * 20 * 4, 120);
    const CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceRGB());
    const CFHolder<CGImage> cgImage(CGImageCreate(30, 20, 8, 32, 30 * 4, space.get(),
                                                  kCGImageAlphaNoneSkipLast, pixels.data()));
    const auto decoded = UIImage::imageWithCGImage(cgImage.get(), 1.0, UIImageOrientationUp);
    const AnalysisOptions options;
    {
        // The sRGB space and the first-use state, made before counting.
        ImageReport report;
        analyzeDecodedImage(decoded, options, report);
        ASSERT_TRUE(report.ok()) << report.error;
    }
    const long before = AllocationFaults::count();
    {
        ImageReport report;
        analyzeDecodedImage(decoded, options, report);
    }
    const long allocations = AllocationFaults::count() - before;
    int noBitmap = 0;
    for (long index = 0; index < allocations; ++index) {
        ImageReport report;
        bool threw = false, fired = false;
        {
            AllocationFaults faults(index);
            try {
                analyzeDecodedImage(decoded, options, report);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            fired = faults.fired();
        }
        EXPECT_TRUE(fired) << index;
        if (threw) continue;
        EXPECT_TRUE(report.error.empty() || report.error == kNoBitmap ||
                    report.error == "the analysis engine declined it")
            << index << ": " << report.error;
        noBitmap += report.error == kNoBitmap;
    }
    EXPECT_EQ(noBitmap, 2); // the bitmap's context and its pixels
}

// With the pixel limit lifted the whole image is decoded, so that a header promising absurd sizes
// runs out of memory at once rather than drawing from rows its data does not have.
TEST(ImageAnalysisTest, LiftedPixelLimitDecodesTheWholeImage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators abort on a request of 30 GB";
#endif
    Bytes png = zvtest::pngHeader(100'000, 100'000);
    const Bytes idat = zvtest::pngChunk("IDAT", zvtest::deflate(Bytes(1 + 3 * 100'000)));
    const Bytes iend = zvtest::pngChunk("IEND", {});
    png.insert(png.end(), idat.begin(), idat.end());
    png.insert(png.end(), iend.begin(), iend.end());
    AnalysisOptions lifted;
    lifted.maxPixels = 0;
    EXPECT_THROW((void)analyzeImageData(png.data(), png.size(), "huge", lifted), std::bad_alloc);
}

// Every allocation of analysing images from their rows, failed in turn: std::bad_alloc, or a
// report whose reason is the analysis bitmap's or the engine's, never the data's, and nothing
// left behind (the sanitizer builds check).
TEST(ImageAnalysisTest, StreamedRowsWithoutMemoryFailAsTheFramePathFails) {
    for (const char* name : {"png rgba8 40x17", "jpeg cmyk-adobe progressive orientation 2 9x5",
                             "gif inset 17x40", "webp lossy alpha icc orientation 2 40x17"}) {
        SCOPED_TRACE(name);
        const auto& images = zvtest::streamedImages();
        const auto image = std::find_if(images.begin(), images.end(), [&](const auto& candidate) {
            return candidate.name == name;
        });
        ASSERT_NE(image, images.end());
        const Bytes& bytes = image->bytes;
        const AnalysisOptions options;
        ASSERT_TRUE(analyzeImageData(bytes.data(), bytes.size(), "image", options).ok());
        const long before = AllocationFaults::count();
        (void)analyzeImageData(bytes.data(), bytes.size(), "image", options);
        const long allocations = AllocationFaults::count() - before;
        for (long index = 0; index < allocations; ++index) {
            ImageReport report;
            bool threw = false;
            {
                AllocationFaults faults(index);
                try {
                    report = analyzeImageData(bytes.data(), bytes.size(), "image", options);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                EXPECT_TRUE(faults.fired()) << index;
            }
            if (threw) continue;
            EXPECT_TRUE(report.error.empty() ||
                        report.error == "it cannot be drawn into the analysis bitmap" ||
                        report.error == "the analysis engine declined it")
                << index << ": " << report.error;
        }
    }
}

// Every way a file fails to be read or decoded, through the one file path, with the reason in
// the reader's or the decoder's words (no path: the front ends add it).
TEST(ImageAnalysisTest, FileFailuresGiveTheirStatusAndReason) {
    const std::string dir = test::makeTempDir();
    zvtest::PNGFile wide;
    wide.width = 10;
    wide.height = 4;
    wide.raw.assign(size_t{10} * 4 * 3, 90);
    const zvtest::Bytes widePNG = zvtest::writePNG(wide);
    zvtest::writeFile(dir + "/wide.png", widePNG);
    zvtest::writeFile(dir + "/empty.png", {});
    zvtest::writeFile(dir + "/text.png", {'t', 'e', 'x', 't'});
    zvtest::writeFile(dir + "/cut.png", zvtest::Bytes(widePNG.begin(), widePNG.end() - 20));
    zvtest::writeFile(dir + "/locked.png", widePNG);
    ASSERT_EQ(::chmod((dir + "/locked.png").c_str(), 0), 0);
    zvtest::writeFile(dir + "/sparse.png", zvtest::pngHeader(16, 16));
    ASSERT_EQ(::truncate((dir + "/sparse.png").c_str(), off_t(ZVImageMaxFileBytes(100) + 1)), 0);
    ASSERT_EQ(::mkdir((dir + "/folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0); // no writer: opening must not wait
    using Status = ReportStatus;
    struct Case {
        std::string path;
        Status status;
        std::string error;
    };
    std::vector<Case> cases = {
        {dir + "/wide.png", Status::analysed, ""},
        {dir + "/missing.png", Status::cannotReadFile, "No such file or directory"},
        {dir + "/folder", Status::cannotReadFile, "Is a directory"},
        {dir + "/pipe", Status::cannotReadFile, "not a regular file (a named pipe)"},
        {"/dev/null", Status::cannotReadFile, "not a regular file (a character device)"},
        {dir + "/sparse.png", Status::tooLarge,
         "file of " + std::to_string(ZVImageMaxFileBytes(100) + 1) +
             " bytes is over the limit of " + std::to_string(ZVImageMaxFileBytes(100)) + " bytes"},
        {dir + "/empty.png", Status::unknownFormat, "no image data"},
        {dir + "/text.png", Status::unknownFormat, "data is not PNG, JPEG, WebP, GIF or AVIF"},
        {dir + "/cut.png", Status::corrupt, "PNG data is truncated"},
    };
    // Permissions do not hold the superuser back.
    if (::geteuid() != 0)
        cases.push_back({dir + "/locked.png", Status::cannotReadFile, "Permission denied"});
    AnalysisOptions options;
    options.maxPixels = 100; // wide.png and its 10 x 10 square version within it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ImageReport report = analyzeImageFile(c.path, options);
        EXPECT_EQ(report.status, c.status);
        EXPECT_EQ(report.error, c.error);
        EXPECT_EQ(report.file, c.path);
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace zvui

namespace zvui {
namespace {

// An analysed image gives its thumbnail when asked, drawn at its own size when within
// thumbnailSide; the record stays as it is without one; a failure, before or after decoding,
// leaves it empty.
TEST(ImageAnalysisTest, ThumbnailIsGivenForAnAnalysedImageOnly) {
    zvtest::PNGFile png;
    png.width = 3;
    png.height = 2;
    png.type = 6; // RGBA
    Thumbnail expected{3, 2, {}};
    for (uint8_t i = 0; i < 6; ++i)
        expected.rgba.insert(expected.rgba.end(), {static_cast<uint8_t>(40 * i), 200, 90, 255});
    png.raw = expected.rgba;
    const Bytes bytes = zvtest::writePNG(png);
    const fs::path file = fs::path(test::makeTempDir()) / "small.png";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    std::string uri;
    const ImageReport report = analyzeImageFile(file.string(), {}, &uri);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(uri, thumbnailDataURI(expected));
    EXPECT_EQ(reportToJsonText(report, 0, -1),
              reportToJsonText(analyzeImageFile(file.string(), {}), 0, -1));

    AnalysisOptions squareOverTheLimit;
    squareOverTheLimit.maxPixels = 8; // 3 x 2 decodes, its 3 x 3 square version does not
    std::string none;
    const ImageReport refused = analyzeImageFile(file.string(), squareOverTheLimit, &none);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(none, "");
    EXPECT_FALSE(analyzeImageFile((file.parent_path() / "missing.png").string(), {}, &none).ok());
    EXPECT_EQ(none, "");
    fs::remove_all(file.parent_path());
}

} // namespace
} // namespace zvui
