#pragma once

#include <ZVUIService/Discovery.h>
#include <ZVUIService/Report.h>

#include <atomic>
#include <cstddef>
#include <functional>

namespace zvui {

// Turns one input, the index-th, into its report. Called from several threads at once; it must not
// throw (exceptions that escape are turned into an error report).
using AnalyzeFunction = std::function<ImageReport(size_t index, const InputItem&)>;

// Receives each report once, on the calling thread, in input order.
using EmitFunction = std::function<void(size_t index, ImageReport&& report)>;

// Told how far a run is, on the calling thread.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    // `done` items are finished.
    virtual void update(size_t done) = 0;
    // The run has ended.
    virtual void finish() = 0;
};

// How many items per job runInOrder starts ahead of the next report to emit: enough that one
// large image among many small ones leaves the other threads work (at 2 a job, a mixed folder
// took 1.4 to 1.7 times as long at 4 to 15 jobs), few enough that the reports held stay small.
inline constexpr size_t kRunnerWindowPerJob = 16;

// Analyses the items on `jobs` threads (1 runs them on the calling thread) and emits each report
// in input order as soon as it and all before it are done. At most kRunnerWindowPerJob × jobs
// items are started and not yet emitted: a thread waits before starting one further ahead, so a
// slow item holds back at most that many finished reports. Items that already carry an error are
// reported without calling `analyze`. Returns the number of reports that carry an error.
// Once `stop` is set (by a signal handler, say), no item is started: the items started are
// finished and emitted in order, and the run ends.
size_t runInOrder(const std::vector<InputItem>& items, unsigned jobs,
                  const AnalyzeFunction& analyze, const EmitFunction& emit,
                  RunProgress* progress = nullptr, const std::atomic<bool>* stop = nullptr);

} // namespace zvui
