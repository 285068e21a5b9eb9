#pragma once

#include <ZVUIService/Discovery.h>
#include <ZVUIService/Report.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zvui {

// Turns item `index` into its report. Called from several threads at once; an exception that
// escapes becomes the item's error report (see analyzeOne).
using AnalyzeFunction = std::function<ImageReport(size_t index)>;

// The name of item `index`: the file of its report.
using NameFunction = std::function<const std::string&(size_t index)>;

// Receives each report once, on the calling thread, in input order.
using EmitFunction = std::function<void(size_t index, ImageReport&& report)>;

// Whether the run is to stop (a signal arrived, say); asked on the calling thread.
using StopFunction = std::function<bool()>;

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

// How often runInOrder asks its StopFunction: before the first item, then whenever this much time
// has passed since it last asked, between items on the calling thread or while it waits for the
// next report. Asking seldom keeps a check that takes a lock (Python's interpreter lock) off the
// path of each item.
inline constexpr std::chrono::milliseconds kRunnerStopPollInterval{50};

// The report `analyze` gives, under `name`; when it throws, the error report under `name`:
// kOutOfMemoryReason for memory running out, else the exception's message. Each item of a run
// goes through it; a front end that analyses one source on its own calls it too.
ImageReport analyzeOne(const std::string& name, const std::function<ImageReport()>& analyze);

// Analyses items 0 .. count - 1 (each through analyzeOne) and emits each report in input order
// as soon as it and all before it are done. With one job, or one item, the items run on the
// calling thread; else on min(jobs, count) threads, while the calling thread emits. At most
// kRunnerWindowPerJob × threads items are started and not yet emitted: a thread waits before
// starting one further ahead, so a slow item holds back at most that many finished reports.
// Once `stop` says so, no item is started: the items started are finished and emitted in order,
// and the run ends. An exception from `emit` ends the run the same way and propagates. Returns
// the number of reports that carry an error.
size_t runInOrder(size_t count, unsigned jobs, const NameFunction& name,
                  const AnalyzeFunction& analyze, const EmitFunction& emit,
                  RunProgress* progress = nullptr, const StopFunction& stop = {});

// Turns discovered input `index` into its report, as AnalyzeFunction does an item.
using InputAnalyzeFunction = std::function<ImageReport(size_t index, const InputItem& item)>;

// runInOrder over discovered inputs, each named by its path. Inputs that already carry an error
// are reported without calling `analyze`.
size_t runInOrder(const std::vector<InputItem>& items, unsigned jobs,
                  const InputAnalyzeFunction& analyze, const EmitFunction& emit,
                  RunProgress* progress = nullptr, const StopFunction& stop = {});

} // namespace zvui
