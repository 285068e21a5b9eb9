#pragma once

#include "PromiseWorker.h"

#include <napi.h>

#include <string>
#include <vector>

namespace zvuinode {

// Expands paths as the zvui tool does (zvui::discoverInputs) on libuv's thread pool. Its promise
// resolves to [paths, reasons]: each image found, or each path that yields none, in order, with
// the reason where it yields none (else undefined).
class DiscoveryWorker : public PromiseWorker {
public:
    DiscoveryWorker(Napi::Env env, std::vector<std::string> paths);

private:
    void Execute() override;
    void OnOK() override;

    std::vector<std::string> paths_;
    std::vector<std::string> found_;
    std::vector<std::string> reasons_;
};

} // namespace zvuinode
