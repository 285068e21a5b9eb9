/*
 * Times the image analyzer on three synthetic 22 x 22 bitmaps, as a whole and stage by stage. The
 * benchmark argument, 0 to 2, picks the bitmap through bitmapFor and its name through setLabel.
 * The whole run starts each iteration with a fresh result, while BM_Stage brings one analyzer up
 * to the chosen stage outside the timed loop and then repeats that stage alone. The pseudo-random
 * bitmaps start from fixed seeds, so runs of one build work on the same pixels.
 */
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Utility/ImageAnalyzer.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A 22 x 22 premultiplied BGRA bitmap (bitmap info 0x2002), as the facade draws it.
class Bitmap {
public:
    // The context draws straight into bytes_, 22 rows of 22 * 4 = 88 bytes, which start as opaque
    // white. Moving a vector hands over its heap buffer, so the context's pointer stays valid when
    // a Bitmap is returned by value.
    Bitmap() : bytes_(22 * 88, 0xFF) {
        CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceRGB());
        context_.reset(CGBitmapContextCreate(bytes_.data(), 22, 22, 8, 88, space.get(), 0x2002));
    }
    void set(int column, int row, uint8_t red, uint8_t green, uint8_t blue) {
        // No bounds check: column and row must lie in 0 to 21. Column 2 of row 1 starts at byte 88
        // + 8 = 96.
        uint8_t* pixel = &bytes_[row * 88 + column * 4];
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
        // With full alpha, premultiplied components equal the plain ones, so the colour is stored
        // unscaled.
        pixel[3] = 0xFF;
    }
    CGContext* context() const { return context_.get(); }

private:
    std::vector<uint8_t> bytes_;
    // Declared after bytes_, so it is destroyed first and never outlives the memory it draws into.
    CFHolder<CGContext> context_;
};

uint32_t nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    // The state wraps modulo 2^32, which leaves its lowest bits with short cycles; the shift drops
    // eight of them before callers take a remainder or a byte.
    return state >> 8;
}

Bitmap uniformBitmap() {
    Bitmap bitmap;
    for (int row = 0; row < 22; ++row)
        for (int column = 0; column < 22; ++column)
            bitmap.set(column, row, 40, 90, 160);
    return bitmap;
}

// Blocks of 4 x 4 pixels, each of its own colour with a little noise: a few dozen buckets.
Bitmap photoBitmap() {
    Bitmap bitmap;
    uint32_t state = 7;
    uint8_t blocks[36][3];
    for (auto& block : blocks)
        for (uint8_t& component : block)
            component = static_cast<uint8_t>(nextRandom(state) % 200);
    for (int row = 0; row < 22; ++row) {
        for (int column = 0; column < 22; ++column) {
            // 21 / 4 is 5, so six blocks span each side and the last is only two pixels wide. Row
            // 9, column 14 reads block 2 * 6 + 3 = 15.
            const uint8_t* block = blocks[(row / 4) * 6 + column / 4];
            const auto jitter = [&](uint8_t c) {
                // Block components are at most 199 and the noise at most 2, so the sum, at most
                // 201, fits a byte.
                return static_cast<uint8_t>(c + nextRandom(state) % 3);
            };
            bitmap.set(column, row, jitter(block[0]), jitter(block[1]), jitter(block[2]));
        }
    }
    return bitmap;
}

// Every byte random: the quantiser's worst case, nearly one bucket per pixel.
Bitmap noiseBitmap() {
    Bitmap bitmap;
    uint32_t state = 12345;
    for (int row = 0; row < 22; ++row)
        for (int column = 0; column < 22; ++column)
            bitmap.set(column, row, static_cast<uint8_t>(nextRandom(state)),
                       static_cast<uint8_t>(nextRandom(state)),
                       static_cast<uint8_t>(nextRandom(state)));
    return bitmap;
}

Bitmap bitmapFor(int64_t kind) {
    switch (kind) {
    case 0:
        return uniformBitmap();
    case 1:
        return photoBitmap();
    default:
        return noiseBitmap();
    }
}

void setLabel(benchmark::State& state) {
    // The order must match the cases of bitmapFor, and an argument above 2 would read past the
    // array.
    static const char* const kLabels[] = {"uniform", "photo", "noise"};
    state.SetLabel(kLabels[state.range(0)]);
}

void BM_AnalyzeImagePlease(benchmark::State& state) {
    const Bitmap bitmap = bitmapFor(state.range(0));
    for (auto _ : state) {
        AnalyzedImageColors result;
        benchmark::DoNotOptimize(AnalyzeImagePlease(bitmap.context(), result));
        benchmark::DoNotOptimize(result);
    }
    setLabel(state);
}
BENCHMARK(BM_AnalyzeImagePlease)->DenseRange(0, 2);

// Each stage timed alone, repeated on one analyzer brought up to it once. Every stage can run
// again on its own input; the dominant colours are cleared so that they are computed each time.
enum Stage { kColorMaps, kQuantize, kDominant, kBackground, kText, kPost };

template <Stage stage> void BM_Stage(benchmark::State& state) {
    const Bitmap bitmap = bitmapFor(state.range(0));
    ImageAnalyzer analyzer;
    analyzer.GenerateColorMaps(bitmap.context());
    // The comparisons rely on Stage listing the stages in running order: for kBackground,
    // quantizing and the dominant colours run here, but not the background itself.
    if (stage > kQuantize) analyzer.QuantizeColorMaps();
    if (stage > kDominant) analyzer.DominantColors();
    if (stage > kBackground) analyzer.PickBackgroundColor();
    if (stage > kText) analyzer.PickTextColors();
    for (auto _ : state) {
        switch (stage) {
        case kColorMaps:
            benchmark::DoNotOptimize(analyzer.GenerateColorMaps(bitmap.context()));
            break;
        case kQuantize:
            benchmark::DoNotOptimize(analyzer.QuantizeColorMaps());
            break;
        case kDominant:
            // The clearing happens inside the timed loop, so its small cost is part of this
            // stage's figure.
            analyzer.dominantColors.clear();
            analyzer.dominantColorWeights.clear();
            benchmark::DoNotOptimize(analyzer.DominantColors().size());
            break;
        case kBackground:
            analyzer.PickBackgroundColor();
            break;
        case kText:
            analyzer.PickTextColors();
            break;
        case kPost:
            analyzer.DoPostImageAnalysis();
            break;
        }
        // Some stages return nothing and leave their results in the analyzer; this makes the
        // compiler treat those writes as needed.
        benchmark::ClobberMemory();
    }
    setLabel(state);
}
BENCHMARK(BM_Stage<kColorMaps>)->Name("BM_GenerateColorMaps")->DenseRange(0, 2);
BENCHMARK(BM_Stage<kQuantize>)->Name("BM_QuantizeColorMaps")->DenseRange(0, 2);
BENCHMARK(BM_Stage<kDominant>)->Name("BM_DominantColors")->DenseRange(0, 2);
BENCHMARK(BM_Stage<kBackground>)->Name("BM_PickBackgroundColor")->DenseRange(0, 2);
BENCHMARK(BM_Stage<kText>)->Name("BM_PickTextColors")->DenseRange(0, 2);
BENCHMARK(BM_Stage<kPost>)->Name("BM_DoPostImageAnalysis")->DenseRange(0, 2);

} // namespace

BENCHMARK_MAIN();
