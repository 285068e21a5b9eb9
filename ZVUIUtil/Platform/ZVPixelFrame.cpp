#include <ZVUIUtil/Platform/ZVPixelFrame.h>

#include <ZVUIUtil/Platform/ZVPixelBuffer.h>

#include <cstring>
#include <utility>

#include <sanitizer/asan_interface.h>
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
#define VALGRIND_MAKE_MEM_NOACCESS(start, size) static_cast<void>(0)
#define VALGRIND_MAKE_MEM_UNDEFINED(start, size) static_cast<void>(0)
#endif

namespace {

// A thread's spare frame. Trivially destructible, so it stays readable while the thread's other
// objects go, after `spareCloser` has freed the spare and closed the slot.
struct SpareSlot {
    uint8_t* data = nullptr;
    size_t capacity = 0;
    bool closed = false;
};

thread_local SpareSlot spare;

// A spare sits poisoned, so that a read through a pointer into an image that has gone is still
// reported under the sanitizers and Valgrind.
void poison(uint8_t* data, size_t size) {
    ASAN_POISON_MEMORY_REGION(data, size);
    VALGRIND_MAKE_MEM_NOACCESS(data, size);
}

void unpoison(uint8_t* data, size_t size) {
    ASAN_UNPOISON_MEMORY_REGION(data, size);
    VALGRIND_MAKE_MEM_UNDEFINED(data, size);
}

struct SpareCloser {
    bool armed = false;
    ~SpareCloser() {
        if (spare.data) unpoison(spare.data, spare.capacity);
        delete[] spare.data;
        spare = {nullptr, 0, true};
    }
};

thread_local SpareCloser spareCloser;

} // namespace

ZVPixelFrame::ZVPixelFrame(size_t size) : size_(size), home_(&spare) {
    if (spare.data && spare.capacity >= size) {
        data_ = std::exchange(spare.data, nullptr);
        capacity_ = std::exchange(spare.capacity, 0);
        unpoison(data_, capacity_);
        // The pages past this frame's size go back, so that a small image after a large one does
        // not hold the large one's memory; they come back when a larger image needs them.
        ZVReleasePages(data_ + size, capacity_ - size);
        return;
    }
    if (spare.data) { // too small: freed before the larger one is taken
        unpoison(spare.data, spare.capacity);
        delete[] std::exchange(spare.data, nullptr);
        spare.capacity = 0;
    }
    data_ = new uint8_t[size];
    capacity_ = size;
    ZVAdviseHugePages(data_, size);
}

ZVPixelFrame ZVPixelFrame::cleared(size_t size) {
    ZVPixelFrame frame(size);
    std::memset(frame.data_, 0, size);
    return frame;
}

ZVPixelFrame::ZVPixelFrame(ZVPixelFrame&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)), home_(other.home_) {}

ZVPixelFrame& ZVPixelFrame::operator=(ZVPixelFrame&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        home_ = other.home_;
    }
    return *this;
}

ZVPixelFrame::~ZVPixelFrame() {
    release();
}

void ZVPixelFrame::swap(ZVPixelFrame& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(home_, other.home_);
}

void ZVPixelFrame::release() noexcept {
    if (!data_) return;
    if (home_ == &spare && !spare.closed && !spare.data && capacity_ <= kMaxKeptBytes) {
        spareCloser.armed = true; // the first spare of the thread: frees it when the thread ends
        poison(data_, capacity_);
        spare.data = data_;
        spare.capacity = capacity_;
    } else {
        delete[] data_;
    }
    data_ = nullptr;
    size_ = capacity_ = 0;
}
