/*
 * Looks up images on a pool thread and hands them to JavaScript as two arrays that run in step.
 * Execute fills found_ and reasons_ with one entry per item, and OnOK converts them once back on
 * the JavaScript thread.
 */
#include "DiscoveryWorker.h"

#include <ZVUIService/Discovery.h>

#include <utility>

namespace zvuinode {

DiscoveryWorker::DiscoveryWorker(Napi::Env env, std::vector<std::string> paths)
    : PromiseWorker(env, "zvuiutil.findImages"), paths_(std::move(paths)) {}

void DiscoveryWorker::Execute() {
    for (zvui::InputItem& item : zvui::discoverInputs(paths_)) {
        // Both vectors grow together, even when the error is empty, so that one index serves both
        // in OnOK.
        found_.push_back(std::move(item.path));
        reasons_.push_back(std::move(item.error));
    }
}

void DiscoveryWorker::OnOK() {
    const Napi::Env env = Env();
    Napi::Array paths = Napi::Array::New(env, found_.size());
    Napi::Array reasons = Napi::Array::New(env, found_.size());
    for (size_t i = 0; i < found_.size(); ++i) {
        const auto index = static_cast<uint32_t>(i);
        paths.Set(index, Napi::String::New(env, found_[i]));
        reasons.Set(index,
                    reasons_[i].empty() ? env.Undefined() : Napi::String::New(env, reasons_[i]));
    }
    Napi::Array result = Napi::Array::New(env, 2);
    result.Set(0u, paths);
    result.Set(1u, reasons);
    deferred_.Resolve(result);
}

} // namespace zvuinode
