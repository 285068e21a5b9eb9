// The analysis against decoding, image by image: for every file given (folders are searched for
// PNG, JPEG, WebP, GIF and AVIF files), the best of several runs of the service's analyzeImageFile
// and of the floor that zvui_decode_only sets (decode at full size with the same decoders, then
// box-filter to 22 x 22), in this one process, and their ratio. Prints the worst ratios with the
// kind of each image (its space, alpha, size), and the ratio of the sums over all files. A file
// that does not decode is named with the reason on the standard error stream, left out, and makes
// the exit status 1.
// Usage: zvui_per_image [--runs N] [--worst K] PATH...
#include <ZVUIService/ImageAnalysis.h>

#include <ZVUIUtil/Platform/CGColorSpace.h>
#include <ZVUIUtil/Platform/ImageIO.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr size_t kSide = 22;

// The 22 x 22 area average of the stored components, as zvui_decode_only computes it: source
// column x falls in cell column x * 22 / width, and rows likewise. Returns a checksum of it.
uint64_t boxFilter(CGImageRef image) {
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    const size_t components = CGImageGetBitsPerPixel(image) / 8;
    const size_t rowBytes = CGImageGetBytesPerRow(image);
    const uint8_t* pixels = ZVImageGetPixels(image);
    std::vector<size_t> cellOfColumn(width);
    std::array<uint64_t, kSide> columnsInCell{}, rowsInCell{};
    for (size_t x = 0; x < width; ++x)
        ++columnsInCell[cellOfColumn[x] = x * kSide / width];
    std::vector<uint64_t> sums(kSide * kSide * components);
    for (size_t y = 0; y < height; ++y) {
        const size_t cellRow = y * kSide / height;
        ++rowsInCell[cellRow];
        uint64_t* rowSums = sums.data() + cellRow * kSide * components;
        const uint8_t* pixel = pixels + y * rowBytes;
        for (size_t x = 0; x < width; ++x, pixel += components) {
            uint64_t* cell = rowSums + cellOfColumn[x] * components;
            for (size_t c = 0; c < components; ++c)
                cell[c] += pixel[c];
        }
    }
    uint64_t checksum = 0;
    for (size_t cell = 0; cell < kSide * kSide; ++cell) {
        const uint64_t count = rowsInCell[cell / kSide] * columnsInCell[cell % kSide];
        for (size_t c = 0; c < components && count > 0; ++c)
            checksum = checksum * 31 + sums[cell * components + c] / count;
    }
    return checksum;
}

// The best of `runs` wall times of `work`, in seconds.
template <typename Work> double bestOf(int runs, Work&& work) {
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// "grey", "rgb" or "cmyk", with "+alpha" when some pixel is not opaque and "+icc" for a space
// other than the device one; then the size.
std::string kindOf(CGImageRef image) {
    CGColorSpaceRef space = CGImageGetColorSpace(image);
    const size_t components = CGColorSpaceGetNumberOfComponents(space);
    std::string kind = components == 1 ? "grey" : components == 4 ? "cmyk" : "rgb";
    if (CGImageGetAlphaInfo(image) != kCGImageAlphaNoneSkipLast) kind += "+alpha";
    const CFHolder<CGColorSpace> device(components == 1 ? CGColorSpaceCreateDeviceGray()
                                                        : CGColorSpaceCreateDeviceRGB());
    if (!CFEqual(space, device.get())) kind += "+icc";
    return kind + " " + std::to_string(CGImageGetWidth(image)) + "x" +
           std::to_string(CGImageGetHeight(image));
}

bool isImageFile(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : {".png", ".jpg", ".jpeg", ".jpe", ".webp", ".gif", ".avif"})
        if (ext == known) return true;
    return false;
}

struct Timing {
    std::string file;
    std::string kind;
    double decode = 0;
    double analyze = 0;
};

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    size_t worst = 20;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--worst") == 0 && i + 1 < argc) {
            worst = static_cast<size_t>(std::atol(argv[++i]));
        } else if (std::filesystem::is_directory(argv[i])) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i]))
                if (entry.is_regular_file() && isImageFile(entry.path()))
                    files.push_back(entry.path().string());
        } else {
            files.emplace_back(argv[i]);
        }
    }
    std::sort(files.begin(), files.end());

    std::vector<Timing> timings;
    size_t failed = 0;
    uint64_t checksum = 0;
    const zvui::AnalysisOptions options;
    for (const std::string& file : files) {
        const ZVImageDecodeResult decoded = ZVImageDecodeFile(file);
        if (!decoded) {
            std::fprintf(stderr, "zvui_per_image: %s: %s\n", file.c_str(), decoded.message.c_str());
            ++failed;
            continue;
        }
        Timing t{file, kindOf(decoded.image.get())};
        t.decode = bestOf(runs, [&] {
            const ZVImageDecodeResult result = ZVImageDecodeFile(file);
            if (result) checksum += boxFilter(result.image.get());
        });
        t.analyze = bestOf(runs, [&] {
            const zvui::ImageReport report = zvui::analyzeImageFile(file, options);
            checksum += report.ok() ? 1 : 0;
        });
        timings.push_back(std::move(t));
    }
    std::sort(timings.begin(), timings.end(), [](const Timing& a, const Timing& b) {
        return a.analyze / a.decode > b.analyze / b.decode;
    });

    double decodeSum = 0, analyzeSum = 0;
    for (const Timing& t : timings) {
        decodeSum += t.decode;
        analyzeSum += t.analyze;
    }
    std::printf("%zu images, best of %d runs each; worst ratios (analyze / decode-only):\n",
                timings.size(), runs);
    std::printf("%7s %10s %10s  %-24s %s\n", "ratio", "decode ms", "analyze ms", "kind", "file");
    for (size_t i = 0; i < timings.size() && i < worst; ++i) {
        const Timing& t = timings[i];
        std::printf("%6.2fx %10.2f %10.2f  %-24s %s\n", t.analyze / t.decode, t.decode * 1e3,
                    t.analyze * 1e3, t.kind.c_str(), t.file.c_str());
    }
    std::printf("all: decode-only %.3f s, analyze %.3f s, ratio %.3fx (checksum %016llx)\n",
                decodeSum, analyzeSum, decodeSum > 0 ? analyzeSum / decodeSum : 0.0,
                static_cast<unsigned long long>(checksum));
    return failed == 0 ? 0 : 1;
}
