#pragma once

#include <ZVUIUtil/Platform/ZVMutex.h>

#include <chrono>
#include <condition_variable>

// A condition variable over a ZVMutex. Its waits require the lock, so the thread-safety analysis
// checks that every caller holds it; they give it back while waiting and hold it again on
// return, which the analysis sees as holding it throughout. The caller loops over its condition
// itself, in the function that holds the lock: a predicate lambda is a function of its own, which
// the analysis checks without the lock.
class ZVConditionVariable {
public:
    void wait(ZVMutex& mutex) ZV_REQUIRES(mutex) { condition_.wait(mutex); }
    // Waits at most `timeout`.
    void waitFor(ZVMutex& mutex, std::chrono::milliseconds timeout) ZV_REQUIRES(mutex) {
        condition_.wait_for(mutex, timeout);
    }
    void notifyOne() { condition_.notify_one(); }
    void notifyAll() { condition_.notify_all(); }

private:
    // (the _any kind waits on any lock, ZVMutex included; one wait per item costs nothing that
    // shows beside an image's analysis)
    std::condition_variable_any condition_;
};
