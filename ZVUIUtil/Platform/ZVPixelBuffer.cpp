/*
 * Gives Linux paging hints about large buffers: huge pages for memory about to be filled, and the
 * return of pages whose contents are no longer needed. Ranges under 4 MB are skipped, and other
 * systems ignore the calls.
 */
#include <ZVUIUtil/Platform/ZVPixelBuffer.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__linux__)
namespace {

constexpr size_t kHugePageSize = size_t{2} << 20;

} // namespace
#endif

void ZVReservePixelBuffer(std::vector<uint8_t>& buffer, size_t size) {
    buffer.reserve(size);
    ZVAdviseHugePages(buffer.data(), size);
}

void ZVAdviseHugePages(void* buffer, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (size < 2 * kHugePageSize) return;
    // The advice is only a hint, so its result does not matter.
    const auto start = reinterpret_cast<uintptr_t>(buffer);
    // Start rounds up and end rounds down: 6 MB at address 3 MB advises 4 MB to 8 MB.
    const uintptr_t first = (start + kHugePageSize - 1) & ~(kHugePageSize - 1);
    const uintptr_t last = (start + size) & ~(kHugePageSize - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    static_cast<void>(buffer);
    static_cast<void>(size);
#endif
}

void ZVReleasePages(void* buffer, size_t size) {
#if defined(__linux__)
    if (size < 2 * kHugePageSize) return;
    const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(buffer);
    // Rounded inwards because MADV_DONTNEED drops a page's contents, and an end page may also hold
    // bytes outside the range.
    const uintptr_t first = (start + pageSize - 1) & ~(pageSize - 1);
    const uintptr_t last = (start + size) & ~(pageSize - 1);
    // Only a hint as well: pages kept stay valid.
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
    static_cast<void>(buffer);
    static_cast<void>(size);
#endif
}
