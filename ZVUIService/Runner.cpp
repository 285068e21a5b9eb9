#include <ZVUIService/Runner.h>

#include <ZVUIService/Source.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

namespace zvui {
namespace {

ImageReport analyzeOne(size_t index, const InputItem& item, const AnalyzeFunction& analyze) {
    if (!item.error.empty()) {
        ImageReport report;
        report.file = item.path;
        report.status = ReportStatus::cannotReadFile;
        report.error = item.error;
        return report;
    }
    ImageReport report;
    try {
        report = analyze(index, item);
    } catch (const std::bad_alloc&) {
        report = ImageReport{};
        report.status = ReportStatus::outOfMemory;
        report.error = kOutOfMemoryReason;
    } catch (const std::exception& e) {
        report = ImageReport{};
        report.status = ReportStatus::unexpectedError;
        report.error = e.what();
    } catch (...) {
        report = ImageReport{};
        report.status = ReportStatus::unexpectedError;
        report.error = "unexpected failure";
    }
    report.file = item.path;
    return report;
}

} // namespace

size_t runInOrder(const std::vector<InputItem>& items, unsigned jobs,
                  const AnalyzeFunction& analyze, const EmitFunction& emit, RunProgress* progress,
                  const std::atomic<bool>* stop) {
    const auto stopped = [stop] { return stop && stop->load(); };
    size_t failures = 0;
    const size_t total = items.size();
    if (progress) progress->update(0);
    auto deliver = [&](size_t index, ImageReport&& report) {
        if (!report.ok()) ++failures;
        emit(index, std::move(report));
    };
    const size_t threads = std::min<size_t>(std::max(jobs, 1u), total);
    if (threads <= 1) {
        for (size_t i = 0; i < total && !stopped(); ++i) {
            deliver(i, analyzeOne(i, items[i], analyze));
            if (progress) progress->update(i + 1);
        }
        if (progress) progress->finish();
        return failures;
    }

    // Item i is started only while i < emitted + window, so its report lands in slot i % window,
    // which the emitter has emptied. Each side is woken only when it can go on: a worker when a
    // slot frees while it waits for one, the emitter when the report it waits for is in.
    const size_t window = kRunnerWindowPerJob * threads;
    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable slotFree;
    std::vector<std::optional<ImageReport>> slots(window);
    size_t next = 0;
    size_t emitted = 0;
    size_t done = 0;
    size_t end = total; // the items to emit: all, or those started when the stop was seen
    size_t waitingWorkers = 0;
    auto worker = [&] {
        for (;;) {
            size_t index;
            {
                std::unique_lock lock(mutex);
                const auto canGoOn = [&] {
                    return next >= end || stopped() || next < emitted + window;
                };
                if (!canGoOn()) {
                    ++waitingWorkers;
                    slotFree.wait(lock, canGoOn);
                    --waitingWorkers;
                }
                if (next >= end || stopped()) return;
                index = next++;
            }
            ImageReport report = analyzeOne(index, items[index], analyze);
            bool awaited;
            {
                std::lock_guard lock(mutex);
                slots[index % window] = std::move(report);
                ++done;
                awaited = index == emitted;
            }
            if (awaited) ready.notify_one();
        }
    };
    std::vector<std::jthread> pool;
    pool.reserve(threads);
    for (size_t i = 0; i < threads; ++i)
        pool.emplace_back(worker);

    for (;;) {
        std::optional<ImageReport> report;
        size_t doneNow;
        {
            std::unique_lock lock(mutex);
            // The flag is set without a notification: it is looked at on every wake-up, at the
            // latest every 250 ms.
            if (end == total && stopped()) {
                end = next;
                slotFree.notify_all();
            }
            if (emitted >= end) break;
            std::optional<ImageReport>& slot = slots[emitted % window];
            ready.wait_for(lock, std::chrono::milliseconds(250), [&] { return slot.has_value(); });
            doneNow = done;
            if (slot) {
                report = std::move(slot);
                slot.reset();
            }
        }
        if (progress) progress->update(doneNow);
        if (report) {
            try {
                deliver(emitted, std::move(*report));
            } catch (...) {
                // The threads finish the items they hold and stop, so the pool can be joined.
                {
                    std::lock_guard lock(mutex);
                    end = next;
                }
                slotFree.notify_all();
                throw;
            }
            bool workerWaits;
            {
                std::lock_guard lock(mutex);
                ++emitted;
                workerWaits = waitingWorkers > 0;
            }
            // One slot is free: one worker can start one item.
            if (workerWaits) slotFree.notify_one();
        }
    }
    if (progress) progress->finish();
    return failures;
}

} // namespace zvui
