#pragma once

#include <ZVUIUtil/ZVThreadSafety.h>

#include <mutex>

// A std::mutex that the thread-safety analysis knows as a lock, so that the data it guards can
// say so (ZV_GUARDED_BY).
class ZV_CAPABILITY("mutex") ZVMutex {
public:
    void lock() ZV_ACQUIRE() { mutex_.lock(); }
    void unlock() ZV_RELEASE() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// Holds a lock (a ZVMutex, or any other type the analysis knows as a lock) for its scope.
template <class Lock> class ZV_SCOPED_CAPABILITY ZVLockGuard {
public:
    explicit ZVLockGuard(Lock& lock) ZV_ACQUIRE(lock) : lock_(lock) { lock.lock(); }
    ~ZVLockGuard() ZV_RELEASE() { lock_.unlock(); }
    ZVLockGuard(const ZVLockGuard&) = delete;
    ZVLockGuard& operator=(const ZVLockGuard&) = delete;

private:
    Lock& lock_;
};
