// Decodes each file with the library's decoders and does nothing else: the floor for the corpus
// run of zvui analyze. Usage: zvui_decode_only [--jobs N] FILE...
#include <ZVUIUtil/Platform/ImageIO.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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
    const auto start = std::chrono::steady_clock::now();
    auto worker = [&] {
        for (size_t i = next++; i < files.size(); i = next++) {
            const ZVImageDecodeResult result = ZVImageDecodeFile(files[i]);
            if (!result) {
                ++failed;
                continue;
            }
            pixels += CGImageGetWidth(result.image.get()) * CGImageGetHeight(result.image.get());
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
    std::printf("%zu images (%zu failed), %.1f megapixels, %.3f s, %.2f images/s\n", files.size(),
                failed.load(), static_cast<double>(pixels.load()) / 1e6, seconds,
                static_cast<double>(files.size()) / seconds);
    return failed == 0 ? 0 : 1;
}
