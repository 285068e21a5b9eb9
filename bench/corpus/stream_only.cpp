// The floor for zvui analyze on images whose rows stream: decodes each file a row at a time
// (ZVImageOpenRows) and box-filters the rows to 22 x 22 as they come, each output cell the plain
// average of the source pixels that fall in it, so no frame is held and nothing else is done.
// Files that do not stream count as failed. Usage: zvui_stream_only FILE...
#include <ZVUIUtil/Platform/ImageIO.h>
#include <ZVUIUtil/Platform/ZVImageRowSource.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kSide = 22;
constexpr size_t kMaxComponents = 4;

// The 22 x 22 area averages of the rows' stored components (colour and alpha), rounded down,
// folded into one value so that the filtering cannot be optimised away.
uint64_t boxFilter(ZVImageRowSource& rows) {
    const size_t width = rows.width(), height = rows.height(), pixelSize = rows.pixelSize();
    std::vector<size_t> cellOfColumn(width);
    std::array<uint64_t, kSide> columnsInCell{};
    for (size_t x = 0; x < width; ++x) {
        cellOfColumn[x] = x * kSide / width;
        ++columnsInCell[cellOfColumn[x]];
    }
    std::array<uint64_t, kSide * kSide * kMaxComponents> sums{};
    std::array<uint64_t, kSide> rowsInCell{};
    std::vector<uint8_t> row(width * pixelSize);
    for (size_t y = 0; y < height; ++y) {
        rows.readRow(row.data());
        const size_t cellRow = y * kSide / height;
        ++rowsInCell[cellRow];
        uint64_t* rowSums = sums.data() + cellRow * kSide * kMaxComponents;
        const uint8_t* pixel = row.data();
        for (size_t x = 0; x < width; ++x, pixel += pixelSize) {
            uint64_t* cell = rowSums + cellOfColumn[x] * kMaxComponents;
            for (size_t c = 0; c < pixelSize; ++c)
                cell[c] += pixel[c];
        }
    }
    uint64_t checksum = 0;
    for (size_t cell = 0; cell < kSide * kSide; ++cell) {
        const uint64_t count = rowsInCell[cell / kSide] * columnsInCell[cell % kSide];
        for (size_t c = 0; c < kMaxComponents && count != 0; ++c)
            checksum = checksum * 31 + sums[cell * kMaxComponents + c] / count;
    }
    return checksum;
}

} // namespace

int main(int argc, char** argv) {
    size_t failed = 0;
    uint64_t pixels = 0, checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i < argc; ++i) {
        const ZVImageFileContents file = ZVImageReadFile(argv[i]);
        const auto rows = file ? ZVImageOpenRows(file.bytes.data(), file.bytes.size()) : nullptr;
        if (!rows) {
            ++failed;
            continue;
        }
        pixels += rows->width() * rows->height();
        checksum += boxFilter(*rows);
        if (!rows->finish()) ++failed;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int files = argc - 1;
    std::printf(
        "%d images (%zu failed), %.1f megapixels, %.3f s, %.2f images/s, checksum %016llx\n", files,
        failed, static_cast<double>(pixels) / 1e6, seconds, files / seconds,
        static_cast<unsigned long long>(checksum));
    return failed == 0 ? 0 : 1;
}
