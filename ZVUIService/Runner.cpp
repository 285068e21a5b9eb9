#include <ZVUIService/Runner.h>

#include <ZVUIService/Source.h>
#include <ZVUIUtil/Platform/ZVConditionVariable.h>
#include <ZVUIUtil/Platform/ZVMutex.h>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <thread>
#include <utility>

namespace zvui {
namespace {

// When to ask a StopFunction: at once, then each time kRunnerStopPollInterval has passed since
// the last question, until it says stop.
class StopPoll {
public:
    explicit StopPoll(const StopFunction& stop) : stop_(stop) {}

    bool stopped() {
        if (stopped_ || !stop_) return stopped_;
        const auto now = std::chrono::steady_clock::now();
        if (now < nextAsk_) return false;
        nextAsk_ = now + kRunnerStopPollInterval;
        stopped_ = stop_();
        return stopped_;
    }

    // How long to wait before the next question is due: at most the poll interval.
    std::chrono::milliseconds untilNextAsk() const {
        if (stopped_ || !stop_) return kRunnerStopPollInterval;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            nextAsk_ - std::chrono::steady_clock::now());
        return std::clamp(left, std::chrono::milliseconds(0), kRunnerStopPollInterval);
    }

private:
    const StopFunction& stop_;
    std::chrono::steady_clock::time_point nextAsk_{}; // the clock's start: the first is at once
    bool stopped_ = false;
};

// What the threads of a run share. Item i is started only while i < emitted + window, so its
// report lands in slot i % window, which the emitter has emptied. Each side is woken only when it
// can go on: a worker when a slot frees while it waits for one, the emitter when the report it
// waits for is in.
class OrderedRun {
public:
    OrderedRun(size_t count, size_t window) : end_(count), slots_(window) {}

    // The next item to start, once it is within the window; nullopt when the run has none.
    std::optional<size_t> take() {
        ZVLockGuard lock(mutex_);
        while (next_ < end_ && next_ >= emitted_ + slots_.size()) {
            ++waitingWorkers_;
            slotFree_.wait(mutex_);
            --waitingWorkers_;
        }
        if (next_ >= end_) return std::nullopt;
        return next_++;
    }

    void put(size_t index, ImageReport&& report) {
        bool awaited;
        {
            ZVLockGuard lock(mutex_);
            slots_[index % slots_.size()] = std::move(report);
            ++done_;
            awaited = index == emitted_;
        }
        if (awaited) ready_.notifyOne();
    }

    // The emitter's view after a wait for the next report.
    struct Awaited {
        bool ended = false;                // every item to emit is emitted
        size_t index = 0;                  // the next to emit
        std::optional<ImageReport> report; // its report, when it is in
        size_t done = 0;                   // the items finished
    };

    // Waits at most `timeout` for the next report in input order.
    Awaited awaitNext(std::chrono::milliseconds timeout) {
        ZVLockGuard lock(mutex_);
        if (emitted_ >= end_) return {true, emitted_, std::nullopt, done_};
        if (!slot()) ready_.waitFor(mutex_, timeout);
        return {false, emitted_, std::exchange(slot(), std::nullopt), done_};
    }

    // The report awaitNext returned is emitted: one slot is free, for one worker to start an item.
    void markEmitted() {
        bool workerWaits;
        {
            ZVLockGuard lock(mutex_);
            ++emitted_;
            workerWaits = waitingWorkers_ > 0;
        }
        if (workerWaits) slotFree_.notifyOne();
    }

    // No item is started any more: the run ends after the ones started.
    void endAtStarted() {
        {
            ZVLockGuard lock(mutex_);
            end_ = next_;
        }
        slotFree_.notifyAll();
    }

private:
    std::optional<ImageReport>& slot() ZV_REQUIRES(mutex_) {
        return slots_[emitted_ % slots_.size()];
    }

    ZVMutex mutex_;
    ZVConditionVariable ready_;
    ZVConditionVariable slotFree_;
    size_t next_ ZV_GUARDED_BY(mutex_) = 0;    // the next item to start
    size_t emitted_ ZV_GUARDED_BY(mutex_) = 0; // the items emitted
    size_t done_ ZV_GUARDED_BY(mutex_) = 0;    // the items finished
    size_t end_ ZV_GUARDED_BY(mutex_);         // the items to emit: all, or those started at a stop
    size_t waitingWorkers_ ZV_GUARDED_BY(mutex_) = 0;
    std::vector<std::optional<ImageReport>> slots_ ZV_GUARDED_BY(mutex_);
};

// Threads joined when the pool goes: std::jthread's joining without its stop token, which not
// every standard library has.
class JoiningPool {
public:
    JoiningPool() = default;
    JoiningPool(const JoiningPool&) = delete;
    JoiningPool& operator=(const JoiningPool&) = delete;
    ~JoiningPool() {
        for (std::thread& thread : threads_)
            thread.join();
    }
    void reserve(size_t count) { threads_.reserve(count); }
    template <typename Function> void start(Function&& function) {
        threads_.emplace_back(std::forward<Function>(function));
    }

private:
    std::vector<std::thread> threads_;
};

} // namespace

ImageReport analyzeOne(const std::string& name, const std::function<ImageReport()>& analyze) {
    ImageReport report;
    try {
        report = analyze();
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
    report.file = name;
    return report;
}

size_t runInOrder(size_t count, unsigned jobs, const NameFunction& name,
                  const AnalyzeFunction& analyze, const EmitFunction& emit, RunProgress* progress,
                  const StopFunction& stop) {
    const auto analyzeItem = [&](size_t index) {
        return analyzeOne(name(index), [&] { return analyze(index); });
    };
    size_t failures = 0;
    const auto deliver = [&](size_t index, ImageReport&& report) {
        if (!report.ok()) ++failures;
        emit(index, std::move(report));
    };
    StopPoll stopPoll(stop);
    if (progress) progress->update(0);
    const size_t threads = std::min<size_t>(std::max(jobs, 1u), count);
    if (threads <= 1) {
        for (size_t i = 0; i < count && !stopPoll.stopped(); ++i) {
            deliver(i, analyzeItem(i));
            if (progress) progress->update(i + 1);
        }
        if (progress) progress->finish();
        return failures;
    }

    OrderedRun run(count, kRunnerWindowPerJob * threads);
    JoiningPool pool; // joined before `run` goes, after the catch below
    try {
        pool.reserve(threads);
        for (size_t i = 0; i < threads; ++i)
            pool.start([&] {
                while (const std::optional<size_t> index = run.take())
                    run.put(*index, analyzeItem(*index));
            });
        bool ending = false;
        for (;;) {
            if (!ending && stopPoll.stopped()) {
                run.endAtStarted();
                ending = true;
            }
            OrderedRun::Awaited next = run.awaitNext(stopPoll.untilNextAsk());
            if (next.ended) break;
            if (progress) progress->update(next.done);
            if (!next.report) continue;
            deliver(next.index, std::move(*next.report));
            run.markEmitted();
        }
    } catch (...) {
        // The threads finish the items they hold and stop, so the pool can be joined.
        run.endAtStarted();
        throw;
    }
    if (progress) progress->finish();
    return failures;
}

size_t runInOrder(const std::vector<InputItem>& items, unsigned jobs,
                  const InputAnalyzeFunction& analyze, const EmitFunction& emit,
                  RunProgress* progress, const StopFunction& stop) {
    return runInOrder(
        items.size(), jobs, [&](size_t index) -> const std::string& { return items[index].path; },
        [&](size_t index) {
            const InputItem& item = items[index];
            if (item.error.empty()) return analyze(index, item);
            ImageReport report;
            report.status = ReportStatus::cannotReadFile;
            report.error = item.error;
            return report;
        },
        emit, progress, stop);
}

} // namespace zvui
