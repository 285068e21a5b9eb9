#pragma once

#include <cstddef>
#include <cstdint>

// A decoder's frame: `size` bytes whose contents are undefined until written (no pass of zeroes
// first). Each thread keeps at most one spare frame of at most kMaxKeptBytes: a new frame takes
// the spare when it is large enough, and gives the pages it does not need back to the system.
// When a frame goes, its memory becomes its thread's spare if it goes on the thread that made it
// while that thread has none; otherwise it is freed. A thread that decodes one image after another
// thus reuses one frame and faults its pages in once, while an image that outlives the next
// decode, or goes on another thread, keeps memory of its own. A thread's spare is freed when the
// thread ends. One owner at a time; it may go on any thread.
class ZVPixelFrame {
public:
    // 128 MB: a 32-megapixel image of 4 bytes a pixel. Larger frames are rare enough that a
    // thread does not keep them.
    static constexpr size_t kMaxKeptBytes = size_t{128} << 20;

    // No memory.
    ZVPixelFrame() = default;
    // std::bad_alloc when the memory cannot be had.
    explicit ZVPixelFrame(size_t size);
    // A frame of zeroes, for decoders that leave some pixels clear.
    static ZVPixelFrame cleared(size_t size);

    ZVPixelFrame(ZVPixelFrame&& other) noexcept;
    ZVPixelFrame& operator=(ZVPixelFrame&& other) noexcept;
    ZVPixelFrame(const ZVPixelFrame&) = delete;
    ZVPixelFrame& operator=(const ZVPixelFrame&) = delete;
    ~ZVPixelFrame();

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    uint8_t& operator[](size_t index) { return data_[index]; }
    const uint8_t& operator[](size_t index) const { return data_[index]; }
    void swap(ZVPixelFrame& other) noexcept;

private:
    void release() noexcept;

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    const void* home_ = nullptr; // the spare slot of the thread that made it
};
