/*
 * Replaces the global new and delete so that a chosen allocation can be made to fail. An
 * AllocationFaults object arms a countdown for its own thread, and its destructor disarms it.
 * Throwing forms of new turn the failure into bad_alloc, nothrow forms return null.
 */
#include "support/AllocationFaults.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long tCountdown = -1; // allocations left before the failing one; -1 when disarmed
thread_local bool tFired = false;
thread_local long tCount = 0;

void* allocate(std::size_t size) {
    ++tCount;
    // With index 2, two allocations succeed and the third fails. Disarming first lets the code
    // that handles the failure allocate again.
    if (tCountdown == 0) {
        tCountdown = -1;
        tFired = true;
        return nullptr;
    }
    if (tCountdown > 0) --tCountdown;
    // malloc(0) may return null, which would pass for a failure.
    return std::malloc(size ? size : 1);
}

void* allocateOrThrow(std::size_t size) {
    void* p = allocate(size);
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

AllocationFaults::AllocationFaults(long index) {
    tFired = false;
    tCountdown = index;
}
AllocationFaults::~AllocationFaults() {
    tCountdown = -1;
}
bool AllocationFaults::fired() const {
    return tFired;
}
long AllocationFaults::count() {
    return tCount;
}

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
