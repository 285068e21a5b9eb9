/*
 * Holds queued closures in a deque behind a mutex: dispatch_async appends at the back, and a turn
 * counts the waiting closures, then pops and runs that many from the front. The queue is a
 * function-local static, so it is built on first use.
 */
#include <ZVUIUtil/Platform/DispatchQueue.h>

#include <ZVUIUtil/Platform/ZVMutex.h>

#include <deque>

struct dispatch_queue_s {
    ZVMutex mutex;
    std::deque<std::function<void()>> blocks ZV_GUARDED_BY(mutex);
};

dispatch_queue_t dispatch_get_main_queue() {
    static dispatch_queue_s mainQueue;
    return &mainQueue;
}

void dispatch_async(dispatch_queue_t queue, std::function<void()> block) {
    if (!queue || !block) return;
    ZVLockGuard lock(queue->mutex);
    queue->blocks.push_back(std::move(block));
}

size_t dispatch_main_queue_run_turn() {
    dispatch_queue_t queue = dispatch_get_main_queue();
    size_t count = 0;
    {
        ZVLockGuard lock(queue->mutex);
        count = queue->blocks.size();
    }
    for (size_t i = 0; i < count; ++i) {
        std::function<void()> block;
        {
            // The closure is popped under the lock but called after its release, because a closure
            // that calls dispatch_async takes the same mutex.
            ZVLockGuard lock(queue->mutex);
            block = std::move(queue->blocks.front());
            queue->blocks.pop_front();
        }
        block();
    }
    return count;
}

size_t dispatch_main_queue_run_until_empty(size_t maxTurns) {
    size_t turns = 0;
    // The cap ends the loop when closures keep requeueing themselves.
    while (turns < maxTurns && dispatch_main_queue_pending() > 0) {
        dispatch_main_queue_run_turn();
        ++turns;
    }
    return turns;
}

size_t dispatch_main_queue_pending() {
    dispatch_queue_t queue = dispatch_get_main_queue();
    ZVLockGuard lock(queue->mutex);
    return queue->blocks.size();
}
