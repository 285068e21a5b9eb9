#include <ZVUIUtil/Platform/ImageIO.h>

#include "support/GIFWriter.h"
#include "support/ImageWriters.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The frames decoders write into: a thread's next decode reuses the frame of an image that has
// gone, and an image that lives on keeps its own.
namespace {

using zvtest::Bytes;

CFHolder<CGImage> decode(const Bytes& file) {
    ZVImageDecodeResult result = ZVImageDecodeData(file.data(), file.size());
    EXPECT_TRUE(result) << result.message;
    return std::move(result.image);
}

// An opaque RGB PNG of one grey level.
Bytes greyPNG(uint32_t width, uint32_t height, uint8_t level) {
    zvtest::PNGFile file;
    file.width = width;
    file.height = height;
    file.raw.assign(size_t{width} * height * 3, level);
    return zvtest::writePNG(file);
}

Bytes greyJPEG(uint32_t width, uint32_t height) {
    zvtest::JPEGFile file;
    file.width = width;
    file.height = height;
    return zvtest::writeJPEG(file);
}

Bytes greyGIF(uint16_t width, uint16_t height) {
    zvtest::GIFFile file{width, height, {128, 128, 128}, {}};
    zvtest::GIFFrame frame;
    frame.width = width;
    frame.height = height;
    frame.indices.assign(size_t{width} * height, 0);
    file.frames.push_back(frame);
    return zvtest::writeGIF(file);
}

Bytes greyWebP(uint32_t width, uint32_t height) {
    return zvtest::writeWebP(width, height, Bytes(size_t{width} * height * 4, 128), true);
}

// Every decoder's image takes the frame the previous image left, the same size or smaller, even
// when a buffer of that size is asked for in between (which would otherwise get the freed memory).
TEST(ZVPixelFrame, TheNextDecodeOnAThreadReusesTheFrameOfAnImageThatWent) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"png", greyPNG(64, 48, 200)}, {"png smaller", greyPNG(16, 16, 200)},
        {"jpeg", greyJPEG(64, 48)},    {"webp", greyWebP(64, 48)},
        {"gif", greyGIF(64, 48)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t* first = ZVImageGetPixels(decode(greyPNG(64, 48, 10)).get());
        const std::vector<uint8_t> between(64 * 48 * 4);
        const CFHolder<CGImage> next = decode(c.file);
        EXPECT_EQ(ZVImageGetPixels(next.get()), first);
    }
}

TEST(ZVPixelFrame, AnImageThatOutlivesTheNextDecodeKeepsItsPixels) {
    const CFHolder<CGImage> kept = decode(greyPNG(8, 8, 200));
    const CFHolder<CGImage> next = decode(greyPNG(8, 8, 10));
    ASSERT_NE(ZVImageGetPixels(next.get()), ZVImageGetPixels(kept.get()));
    for (size_t i = 0; i < 8 * 8 * 4; ++i)
        ASSERT_EQ(ZVImageGetPixels(kept.get())[i], i % 4 == 3 ? 255 : 200) << i;
    for (size_t i = 0; i < 8 * 8 * 4; ++i)
        ASSERT_EQ(ZVImageGetPixels(next.get())[i], i % 4 == 3 ? 255 : 10) << i;
}

// A small image taken from the frame of a large one holds only its own pages of it.
TEST(ZVPixelFrame, ASmallImageInTheFrameOfALargeOneGivesTheRestBack) {
    const size_t largeBytes = 1500 * 1000 * 4, smallBytes = 64 * 64 * 4;
    const uint8_t* large = ZVImageGetPixels(decode(greyPNG(1500, 1000, 10)).get());
    const CFHolder<CGImage> small = decode(greyPNG(64, 64, 10));
    ASSERT_EQ(ZVImageGetPixels(small.get()), large);
    const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first =
        (reinterpret_cast<uintptr_t>(large) + smallBytes + pageSize - 1) & ~(pageSize - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(large) + largeBytes) & ~(pageSize - 1);
    std::vector<unsigned char> resident((last - first) / pageSize);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(first), last - first, resident.data()), 0);
    EXPECT_EQ(std::count_if(resident.begin(), resident.end(),
                            [](unsigned char page) { return (page & 1) != 0; }),
              0);
}

// A frame left on one thread stays that thread's while it lives.
TEST(ZVPixelFrame, AThreadDoesNotTakeAnotherThreadsFrame) {
    std::mutex mutex;
    std::condition_variable changed;
    const uint8_t* left = nullptr;
    bool done = false;
    std::thread other([&] {
        const uint8_t* pixels = ZVImageGetPixels(decode(greyPNG(32, 32, 10)).get());
        std::unique_lock lock(mutex);
        left = pixels;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return left != nullptr; });
    }
    const CFHolder<CGImage> here = decode(greyPNG(32, 32, 200));
    EXPECT_NE(ZVImageGetPixels(here.get()), left);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    other.join();
}

// A reused frame holds the previous image's pixels: the GIF decoder clears the screen around its
// frame itself.
TEST(ZVPixelFrame, AGIFScreenIsClearAroundItsFrameOnAReusedFrame) {
    const uint8_t* previous = ZVImageGetPixels(decode(greyPNG(3, 2, 200)).get());
    zvtest::GIFFile file{3, 2, {255, 0, 0}, {}};
    zvtest::GIFFrame frame;
    frame.left = 1;
    frame.width = 1;
    frame.height = 1;
    frame.indices = {0};
    file.frames.push_back(frame);
    const CFHolder<CGImage> gif = decode(zvtest::writeGIF(file));
    ASSERT_EQ(ZVImageGetPixels(gif.get()), previous);
    const Bytes expected = {0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, //
                            0, 0, 0, 0, 0,   0, 0, 0,   0, 0, 0, 0};
    EXPECT_EQ(Bytes(ZVImageGetPixels(gif.get()), ZVImageGetPixels(gif.get()) + expected.size()),
              expected);
}

} // namespace
