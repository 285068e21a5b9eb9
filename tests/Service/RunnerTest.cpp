#include <ZVUIService/Runner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

namespace zvui {
namespace {

TEST(RunnerTest, EmitsInInputOrderWhateverTheFinishingOrder) {
    std::vector<InputItem> items;
    for (int i = 0; i < 40; ++i)
        items.push_back({"img" + std::to_string(i), {}});
    items[5].error = "No such file or directory";
    items[17].path = "throws";
    items[23].path = "oom";
    for (unsigned jobs : {1u, 3u, 16u, 100u}) {
        std::atomic<int> calls{0};
        const InputAnalyzeFunction analyze = [&](size_t index, const InputItem& item) {
            ++calls;
            // Early items take longest, so later ones finish first.
            const int n = item.path.size() > 3 ? std::atoi(item.path.c_str() + 3) : 0;
            std::this_thread::sleep_for(std::chrono::microseconds((40 - n) * 50));
            if (item.path == "throws") throw std::runtime_error("decoder exploded");
            if (item.path == "oom") throw std::bad_alloc();
            ImageReport report;
            report.width = index; // the item's own index, so that each report shows the one given
            return report;
        };
        std::vector<ImageReport> out;
        std::vector<size_t> indices;
        const size_t failures = runInOrder(items, jobs, analyze, [&](size_t i, ImageReport&& r) {
            indices.push_back(i);
            out.push_back(std::move(r));
        });
        EXPECT_EQ(failures, 3u) << jobs;
        EXPECT_EQ(calls.load(), 39) << jobs; // not for the item that already failed
        ASSERT_EQ(out.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(indices[i], i);
            EXPECT_EQ(out[i].file, items[i].path) << jobs;
            if (out[i].ok()) {
                EXPECT_EQ(out[i].width, i) << jobs;
            }
        }
        EXPECT_EQ(out[5].error, "No such file or directory");
        EXPECT_EQ(out[17].error, "decoder exploded");
        EXPECT_EQ(out[23].error, "out of memory");
        EXPECT_EQ(out[39].width, 39u);
        EXPECT_TRUE(out[39].ok());
    }
}

TEST(RunnerTest, StartsAtMostAWindowOfItemsPerJobAheadOfTheLastEmitted) {
    for (unsigned jobs : {2u, 3u, 8u}) {
        const size_t window = kRunnerWindowPerJob * jobs;
        const size_t count = 3 * window;
        std::vector<InputItem> items;
        for (size_t i = 0; i < count; ++i)
            items.push_back({std::to_string(i), {}});
        std::atomic<size_t> started{0};
        std::atomic<size_t> emitted{0};
        std::mutex mutex;
        size_t furthestAhead = 0; // the largest index - emitted seen when an item starts
        size_t startedWhileFirstRan = 0;
        const InputAnalyzeFunction analyze = [&](size_t, const InputItem& item) {
            const size_t index = std::stoul(item.path);
            {
                std::lock_guard lock(mutex);
                furthestAhead = std::max(furthestAhead, index - emitted.load());
            }
            ++started;
            if (index == 0) {
                // The first item holds up the output until the window is full, then gives the
                // other threads time to start more than the window allows.
                while (started.load() < window)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                startedWhileFirstRan = started.load();
            }
            ImageReport report;
            report.width = index;
            return report;
        };
        std::vector<size_t> indices;
        std::vector<ImageReport> out;
        const size_t failures = runInOrder(items, jobs, analyze, [&](size_t i, ImageReport&& r) {
            indices.push_back(i);
            out.push_back(std::move(r));
            ++emitted;
        });
        EXPECT_EQ(startedWhileFirstRan, window) << jobs;
        EXPECT_EQ(furthestAhead, window - 1) << jobs;
        EXPECT_EQ(failures, 0u) << jobs;
        ASSERT_EQ(out.size(), count) << jobs;
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(indices[i], i) << jobs;
            EXPECT_EQ(out[i].file, items[i].path) << jobs;
            EXPECT_EQ(out[i].width, i) << jobs;
        }
    }
}

TEST(RunnerTest, AnExceptionFromEmitStopsTheRunAndPropagates) {
    std::vector<InputItem> items;
    for (int i = 0; i < 40; ++i)
        items.push_back({std::to_string(i), {}});
    for (unsigned jobs : {1u, 2u, 8u}) {
        std::atomic<size_t> calls{0};
        size_t emits = 0;
        EXPECT_THROW(runInOrder(
                         items, jobs,
                         [&](size_t, const InputItem&) {
                             ++calls;
                             return ImageReport{};
                         },
                         [&](size_t i, ImageReport&&) {
                             ++emits;
                             if (i == 3) throw std::runtime_error("disk full");
                         }),
                     std::runtime_error)
            << jobs;
        EXPECT_EQ(emits, 4u) << jobs;
        // Nothing past the window ahead of the failed emit is started.
        EXPECT_LE(calls.load(), 3 + kRunnerWindowPerJob * jobs) << jobs;
    }
}

TEST(RunnerTest, AStopSeenOnTheCallingThreadStartsNoItemAndEmitsEveryStartedOneInOrder) {
    std::vector<InputItem> items;
    for (int i = 0; i < 60; ++i)
        items.push_back({std::to_string(i), {}});
    for (unsigned jobs : {1u, 3u, 8u}) {
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> signalled{false}; // as a signal handler would set it, mid-run
        std::atomic<bool> seen{false};      // the runner has been told to stop
        size_t asksElsewhere = 0;
        std::mutex mutex;
        std::vector<size_t> started;
        const AnalyzeFunction analyze = [&](size_t index) {
            {
                std::lock_guard lock(mutex);
                started.push_back(index);
            }
            if (index == 10) {
                signalled = true;
                // Longer than the poll interval, so that the runner asks before another item.
                std::this_thread::sleep_for(2 * kRunnerStopPollInterval);
            } else if (index > 10) {
                // Items taken before the stop was seen end only after it.
                for (int i = 0; i < 2000 && !seen; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return ImageReport{};
        };
        const StopFunction stop = [&] {
            if (std::this_thread::get_id() != caller) ++asksElsewhere;
            if (signalled) seen = true;
            return signalled.load();
        };
        std::vector<size_t> emitted;
        runInOrder(
            items.size(), jobs,
            [&](size_t index) -> const std::string& { return items[index].path; }, analyze,
            [&](size_t i, ImageReport&&) { emitted.push_back(i); }, nullptr, stop);
        EXPECT_EQ(asksElsewhere, 0u) << jobs;
        std::sort(started.begin(), started.end());
        // With one job none starts after item 10; else each thread holds at most one more.
        EXPECT_GE(started.size(), 11u) << jobs;
        EXPECT_LE(started.size(), jobs == 1 ? 11u : 11u + jobs) << jobs;
        // Every item started, and only those, is emitted, in order.
        EXPECT_EQ(emitted, started) << jobs;
        for (size_t i = 0; i < emitted.size(); ++i)
            EXPECT_EQ(emitted[i], i) << jobs;
    }
}

// The threads of this process.
size_t threadsOfTheProcess() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator{}));
}

TEST(RunnerTest, StartsNoMoreThreadsThanItemsAndRunsOneJobOnTheCallingThread) {
    struct Case {
        size_t items;
        unsigned jobs;
        size_t threads; // the threads that analyse, besides the calling one
        bool onCaller;  // whether the items run on the calling thread
    };
    // ThreadSanitizer's runtime starts a thread of its own with the process's first one.
    std::thread([] {}).join();
    for (const Case c :
         {Case{3, 16, 3, false}, Case{5, 2, 2, false}, Case{1, 8, 0, true}, Case{4, 1, 0, true}}) {
        const std::thread::id caller = std::this_thread::get_id();
        const size_t before = threadsOfTheProcess();
        const size_t together = std::max<size_t>(c.threads, 1);
        std::atomic<size_t> arrived{0};
        std::mutex mutex;
        std::vector<size_t> counted;
        size_t onCaller = 0;
        const AnalyzeFunction analyze = [&](size_t) {
            // The first items meet, so that all the run's threads exist when they are counted.
            if (++arrived <= together)
                while (arrived.load() < together)
                    std::this_thread::yield();
            std::lock_guard lock(mutex);
            counted.push_back(threadsOfTheProcess());
            if (std::this_thread::get_id() == caller) ++onCaller;
            return ImageReport{};
        };
        const std::string name = "item";
        size_t emits = 0;
        runInOrder(
            c.items, c.jobs, [&](size_t) -> const std::string& { return name; }, analyze,
            [&](size_t, ImageReport&&) { ++emits; });
        EXPECT_EQ(emits, c.items) << c.items << " " << c.jobs;
        EXPECT_EQ(onCaller, c.onCaller ? c.items : 0) << c.items << " " << c.jobs;
        ASSERT_FALSE(counted.empty());
        // (at most: a thread of the case before may still be on its way out when `before` counts)
        EXPECT_LE(counted.front(), before + c.threads) << c.items << " " << c.jobs;
    }
}

TEST(RunnerTest, NoItemsEmitNothing) {
    bool called = false;
    EXPECT_EQ(runInOrder(
                  {}, 4, [](size_t, const InputItem&) { return ImageReport{}; },
                  [&](size_t, ImageReport&&) { called = true; }),
              0u);
    EXPECT_FALSE(called);
}

} // namespace
} // namespace zvui
