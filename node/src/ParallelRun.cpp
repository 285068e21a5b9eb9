#include "ParallelRun.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace zvuinode {

void runInParallel(size_t count, unsigned jobs, const std::function<void(size_t)>& task) {
    // Shared by the threads: fetch_add gives each index to one thread, and a thread stops at its
    // first index past the end.
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t index = next.fetch_add(1); index < count; index = next.fetch_add(1))
            task(index);
    };
    const size_t threads = std::min<size_t>(std::max(jobs, 1u), count);
    if (threads <= 1) {
        work();
        return;
    }
    std::vector<std::jthread> pool;
    pool.reserve(threads);
    // Destroying pool joins the threads, which keeps next, work and task alive until they finish.
    for (size_t i = 0; i < threads; ++i)
        pool.emplace_back(work);
}

} // namespace zvuinode
