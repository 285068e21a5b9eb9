// The analysis bitmap of an image's square version: made by drawing the square image
// (zv_computeSquareImage, then createContextForImage) against drawn a canvas row at a time
// (createContextForSquareVersionOfImage), for photograph-sized images of each shape.
#include <ZVUIUtil/Image/UIImageAdditions.h>
#include <ZVUIUtil/Image/ZVUIImageColorAnalyzer.h>
#include <ZVUIUtil/Platform/CGImage.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Shape {
    size_t width, height;
    const char* name;
};

// The benchmarks index this table with 0 to 3, so a new shape also needs both DenseRange calls
// widened. In the second shape the sides differ by 1001, which halves to 500.5.
constexpr Shape kShapes[] = {
    {3000, 2000, "3000x2000 landscape"},
    {3001, 2000, "3001x2000 landscape, half-pixel margins"},
    {2000, 3000, "2000x3000 portrait"},
    {3000, 3000, "3000x3000 square"},
};

// An opaque photograph-like image: smooth gradients with some texture.
std::shared_ptr<UIImage> photograph(const Shape& shape) {
    std::vector<uint8_t> pixels(shape.width * shape.height * 4);
    // The noise restarts from the same value for each image, so both benchmarks get identical
    // pixels for a given shape.
    uint32_t noise = 1;
    for (size_t y = 0; y < shape.height; ++y)
        for (size_t x = 0; x < shape.width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &pixels[(y * shape.width + x) * 4];
            // x stays below the width, so the gradient runs from 0 to 254: at width 3000, x = 1500
            // gives 127 and x = 2999 gives 254.
            p[0] = static_cast<uint8_t>(x * 255 / shape.width);
            p[1] = static_cast<uint8_t>(y * 255 / shape.height);
            // Keeps the top six bits, a texture value from 0 to 63.
            p[2] = static_cast<uint8_t>(noise >> 26);
            p[3] = 255;
        }
    CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceRGB());
    CFHolder<CGImage> image(
        ZVImageCreate(shape.width, shape.height, space.get(), std::move(pixels), true));
    return UIImage::imageWithCGImage(image.get());
}

void BM_SquareVersionBySquareImage(benchmark::State& state) {
    const Shape& shape = kShapes[state.range(0)];
    // Built before the loop, so generating the pixels is not timed.
    const auto image = photograph(shape);
    for (auto _ : state) {
        // The square image is made anew in each iteration, so its cost counts together with that
        // of the context, which is released at the end of the iteration.
        CFHolder<CGContext> context(ZVUIImageColorAnalyzer::createContextForImage(
            ZVUIAdditions::zv_computeSquareImage(image)));
        benchmark::DoNotOptimize(context.get());
    }
    state.SetLabel(shape.name);
}
BENCHMARK(BM_SquareVersionBySquareImage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_SquareVersionRowByRow(benchmark::State& state) {
    const Shape& shape = kShapes[state.range(0)];
    const auto image = photograph(shape);
    for (auto _ : state) {
        // Takes the original image directly, with the same shapes and labels as the other
        // benchmark, so the two times for a shape can be compared.
        CFHolder<CGContext> context(
            ZVUIImageColorAnalyzer::createContextForSquareVersionOfImage(image));
        benchmark::DoNotOptimize(context.get());
    }
    state.SetLabel(shape.name);
}
BENCHMARK(BM_SquareVersionRowByRow)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
