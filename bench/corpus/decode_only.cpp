// The floor for the corpus run of zvui analyze: decodes each file at full size with the library's
// decoders (PNG, JPEG, WebP, GIF, AVIF) and box-filters the decoded pixels to 22 x 22, each output
// cell the plain average of the source pixels that fall in it, so every pixel is read once and
// nothing else is done. Usage: zvui_decode_only [--jobs N] FILE...
#include <ZVUIUtil/Platform/ImageIO.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kSide = 22;
constexpr size_t kMaxComponents = 4;

using Averages = std::array<uint8_t, kSide * kSide * kMaxComponents>;

// The 22 x 22 area average of an image's stored components (colour and alpha), rounded down.
// Source column x falls in cell column x * 22 / width, and rows likewise.
template <size_t Components> Averages boxFilter(CGImageRef image) {
    const size_t width = CGImageGetWidth(image);
    const size_t height = CGImageGetHeight(image);
    const size_t rowBytes = CGImageGetBytesPerRow(image);
    const uint8_t* pixels = ZVImageGetPixels(image);
    std::vector<size_t> cellOfColumn(width);
    std::array<uint64_t, kSide> columnsInCell{};
    for (size_t x = 0; x < width; ++x) {
        cellOfColumn[x] = x * kSide / width;
        ++columnsInCell[cellOfColumn[x]];
    }
    std::array<uint64_t, kSide * kSide * kMaxComponents> sums{};
    std::array<uint64_t, kSide> rowsInCell{};
    for (size_t y = 0; y < height; ++y) {
        const size_t cellRow = y * kSide / height;
        ++rowsInCell[cellRow];
        uint64_t* rowSums = sums.data() + cellRow * kSide * kMaxComponents;
        const uint8_t* pixel = pixels + y * rowBytes;
        for (size_t x = 0; x < width; ++x, pixel += Components) {
            uint64_t* cell = rowSums + cellOfColumn[x] * kMaxComponents;
            for (size_t c = 0; c < Components; ++c)
                cell[c] += pixel[c];
        }
    }
    Averages averages{};
    for (size_t row = 0; row < kSide; ++row) {
        for (size_t column = 0; column < kSide; ++column) {
            const uint64_t count = rowsInCell[row] * columnsInCell[column];
            if (count == 0) continue;
            const size_t cell = (row * kSide + column) * kMaxComponents;
            for (size_t c = 0; c < Components; ++c)
                averages[cell + c] = static_cast<uint8_t>(sums[cell + c] / count);
        }
    }
    return averages;
}

// Grey images store grey and alpha, the others red, green, blue and alpha.
Averages boxFilter(CGImageRef image) {
    return CGImageGetBitsPerPixel(image) == 16 ? boxFilter<2>(image) : boxFilter<4>(image);
}

} // namespace

int main(int argc, char** argv) {
    unsigned jobs = std::thread::hardware_concurrency();
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc) {
            jobs = static_cast<unsigned>(std::atoi(argv[++i]));
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (jobs == 0) jobs = 1;
    std::atomic<size_t> next{0};
    std::atomic<size_t> failed{0};
    std::atomic<uint64_t> pixels{0};
    // Folds every average into one value so the filtering cannot be optimised away.
    std::atomic<uint64_t> checksum{0};
    const auto start = std::chrono::steady_clock::now();
    auto worker = [&] {
        for (size_t i = next++; i < files.size(); i = next++) {
            const ZVImageDecodeResult result = ZVImageDecodeFile(files[i]);
            if (!result) {
                ++failed;
                continue;
            }
            CGImageRef image = result.image.get();
            pixels += CGImageGetWidth(image) * CGImageGetHeight(image);
            uint64_t sum = 0;
            for (const uint8_t value : boxFilter(image))
                sum = sum * 31 + value;
            checksum += sum;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < jobs && t < files.size(); ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& thread : pool)
        thread.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%zu images (%zu failed), %.1f megapixels, %.3f s, %.2f images/s, checksum %016llx\n",
        files.size(), failed.load(), static_cast<double>(pixels.load()) / 1e6, seconds,
        static_cast<double>(files.size()) / seconds,
        static_cast<unsigned long long>(checksum.load()));
    return failed == 0 ? 0 : 1;
}
