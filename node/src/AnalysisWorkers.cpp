/*
 * Runs image analyses away from the JavaScript thread and settles their promises. Execute works on
 * a pool thread and leaves plain C++ results in the worker's members. OnOK follows on the
 * JavaScript thread and turns them into JavaScript values, which Execute must not create. A failed
 * single analysis rejects its promise, while a failure among many keeps its slot beside the others
 * and is marked by a code.
 */
#include "AnalysisWorkers.h"

#include "Errors.h"
#include <ZVUIService/Report.h>
#include <ZVUIService/Runner.h>

#include <utility>

namespace zvuinode {
namespace {

// The source's report with the record's options.
zvui::ImageReport analyzeSource(const Source& source, const RecordOptions& options) {
    return source.analyze(options.analysis);
}

std::string jsonLine(const zvui::ImageReport& report, const RecordOptions& options) {
    return zvui::reportToJsonText(report, options.minContrast, -1);
}

} // namespace

AnalyzeWorker::AnalyzeWorker(Napi::Env env, Source source, const RecordOptions& options)
    : PromiseWorker(env, "zvuiutil.analyze"), source_(std::move(source)), options_(options) {}

void AnalyzeWorker::Execute() {
    // A failure recorded in the report does not stop Execute, so OnOK still runs and picks between
    // resolving and rejecting. json_ stays empty in that case.
    report_ = zvui::analyzeOne(source_.name(), [this] { return analyzeSource(source_, options_); });
    if (report_.ok()) json_ = jsonLine(report_, options_);
}

void AnalyzeWorker::OnOK() {
    if (report_.ok())
        deferred_.Resolve(Napi::String::New(Env(), json_));
    else
        deferred_.Reject(failureError(Env(), report_).Value());
}

// json_ and codes_ take their length from the member sources_, not from the moved-from parameter.
// This relies on the header declaring sources_ before them.
AnalyzeManyWorker::AnalyzeManyWorker(Napi::Env env, std::vector<Source> sources, unsigned jobs,
                                     const RecordOptions& options)
    : PromiseWorker(env, "zvuiutil.analyzeMany"), sources_(std::move(sources)), jobs_(jobs),
      options_(options), json_(sources_.size()), codes_(sources_.size()) {}

void AnalyzeManyWorker::Execute() {
    zvui::runInOrder(
        sources_.size(), jobs_,
        [this](size_t index) -> const std::string& { return sources_[index].name(); },
        [this](size_t index) { return analyzeSource(sources_[index], options_); },
        [this](size_t index, zvui::ImageReport&& report) {
            // Both vectors already have their full length, so each report goes to its own slot by
            // index.
            json_[index] = jsonLine(report, options_);
            if (!report.ok()) codes_[index] = zvui::errorCode(report.status);
        });
}

void AnalyzeManyWorker::OnOK() {
    const Napi::Env env = Env();
    Napi::Array lines = Napi::Array::New(env, json_.size());
    Napi::Array codes = Napi::Array::New(env, json_.size());
    for (size_t i = 0; i < json_.size(); ++i) {
        const auto index = static_cast<uint32_t>(i);
        lines.Set(index, Napi::String::New(env, json_[i]));
        codes.Set(index, codes_[i] ? Napi::String::New(env, codes_[i]) : env.Undefined());
    }
    Napi::Array result = Napi::Array::New(env, 2);
    result.Set(0u, lines);
    result.Set(1u, codes);
    deferred_.Resolve(result);
}

} // namespace zvuinode
