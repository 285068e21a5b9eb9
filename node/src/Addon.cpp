// The native part of the zvuiutil package. index.js checks the arguments and parses the JSON
// lines; these functions take them as checked:
//   analyze(source, maxPixels, minContrast, name) -> Promise<string>
//   analyzeMany(sources, jobs, maxPixels, minContrast)
//     -> Promise<[string[], (string | undefined)[]]>
//   findImages(paths) -> Promise<[string[], (string | undefined)[]]>
//   defaultMaxPixels
//   version: the library's version, which the zvui tool prints
#include "AnalysisWorkers.h"
#include "DiscoveryWorker.h"
#include "Sources.h"

#include <napi.h>

#include <string>
#include <utility>
#include <vector>

namespace zvuinode {
namespace {

// minContrast 0 gives no accessible colours.
RecordOptions recordOptions(const Napi::Value& maxPixels, const Napi::Value& minContrast) {
    RecordOptions options;
    options.analysis.maxPixels = static_cast<uint64_t>(maxPixels.As<Napi::Number>().Int64Value());
    options.minContrast = minContrast.As<Napi::Number>().DoubleValue();
    return options;
}

Napi::Value analyze(const Napi::CallbackInfo& info) {
    Source source(info[0], info[3].As<Napi::String>().Utf8Value());
    auto* worker =
        new AnalyzeWorker(info.Env(), std::move(source), recordOptions(info[1], info[2]));
    const Napi::Promise promise = worker->promise();
    worker->Queue();
    return promise;
}

Napi::Value analyzeMany(const Napi::CallbackInfo& info) {
    const auto given = info[0].As<Napi::Array>();
    std::vector<Source> sources;
    sources.reserve(given.Length());
    for (uint32_t i = 0; i < given.Length(); ++i)
        sources.emplace_back(given.Get(i), std::string());
    const auto jobs = info[1].As<Napi::Number>().Uint32Value();
    auto* worker = new AnalyzeManyWorker(info.Env(), std::move(sources), jobs,
                                         recordOptions(info[2], info[3]));
    const Napi::Promise promise = worker->promise();
    worker->Queue();
    return promise;
}

Napi::Value findImages(const Napi::CallbackInfo& info) {
    const auto given = info[0].As<Napi::Array>();
    std::vector<std::string> paths;
    paths.reserve(given.Length());
    for (uint32_t i = 0; i < given.Length(); ++i)
        paths.push_back(given.Get(i).As<Napi::String>().Utf8Value());
    auto* worker = new DiscoveryWorker(info.Env(), std::move(paths));
    const Napi::Promise promise = worker->promise();
    worker->Queue();
    return promise;
}

} // namespace
} // namespace zvuinode

namespace {

Napi::Object init(Napi::Env env, Napi::Object exports) {
    exports.Set("analyze", Napi::Function::New(env, zvuinode::analyze, "analyze"));
    exports.Set("analyzeMany", Napi::Function::New(env, zvuinode::analyzeMany, "analyzeMany"));
    exports.Set("findImages", Napi::Function::New(env, zvuinode::findImages, "findImages"));
    exports.Set("defaultMaxPixels",
                Napi::Number::New(env, static_cast<double>(zvui::defaultMaxPixels())));
    exports.Set("version", Napi::String::New(env, ZVUI_VERSION));
    return exports;
}

} // namespace

NODE_API_MODULE(zvuiutil, init)
