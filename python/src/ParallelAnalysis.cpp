/*
 * Spreads image analyses over a pool of threads that claim sources through a shared atomic
 * counter, while the caller waits for the count of finished ones. Reports land at the index of
 * their source, so the order of completion does not matter. The pool is declared after the state
 * its threads use, so it joins before that state is destroyed.
 */
#include "ParallelAnalysis.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zvuipy {

std::optional<std::vector<zvui::ImageReport>>
analyzeInParallel(const std::vector<Source>& sources, unsigned jobs,
                  const zvui::AnalysisOptions& options, const std::function<bool()>& interrupted) {
    const size_t total = sources.size();
    std::vector<zvui::ImageReport> reports(total);
    if (total == 0) return reports;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    size_t done = 0;
    const auto worker = [&] {
        for (;;) {
            const size_t index = next.fetch_add(1);
            // A stop is noticed only between sources; an index claimed after it keeps its empty
            // report, which is dropped with the rest.
            if (index >= total || stop) return;
            zvui::ImageReport report = sources[index].analyze(options);
            std::lock_guard lock(mutex);
            reports[index] = std::move(report);
            if (++done == total) finished.notify_one();
        }
    };
    // With 3 sources, jobs 0 gives 1 thread and jobs 8 gives 3.
    const size_t threads = std::min<size_t>(std::max(jobs, 1u), total);
    std::vector<std::jthread> pool;
    pool.reserve(threads);
    for (size_t i = 0; i < threads; ++i)
        pool.emplace_back(worker);
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (finished.wait_for(lock, std::chrono::milliseconds(50),
                                  [&] { return done == total; }))
                break;
        }
        if (interrupted()) {
            stop = true;
            pool.clear(); // joins
            return std::nullopt;
        }
    }
    return reports;
}

} // namespace zvuipy
