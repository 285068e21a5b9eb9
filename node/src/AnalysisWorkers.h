#pragma once

#include "ImageAnalysis.h"
#include "Sources.h"

#include <napi.h>

#include <string>
#include <vector>

namespace zvuinode {

// What the workers do beside the analysis: the contrast the record's accessible colours reach
// (ImageReport::minContrast; 0 for none).
struct RecordOptions {
    zvui::AnalysisOptions analysis;
    double minContrast = 0;
};

// Analyses one source on libuv's thread pool. Its promise resolves to the tool's JSON line of the
// record, or rejects with failureError.
class AnalyzeWorker : public Napi::AsyncWorker {
public:
    AnalyzeWorker(Napi::Env env, Source source, const RecordOptions& options);
    Napi::Promise promise() const { return deferred_.Promise(); }

private:
    void Execute() override;
    void OnOK() override;
    void OnError(const Napi::Error& error) override;

    Napi::Promise::Deferred deferred_;
    Source source_;
    RecordOptions options_;
    zvui::ImageReport report_;
    std::string json_;
};

// Analyses many sources on `jobs` threads of its own, started from one task of libuv's pool.
// Its promise resolves to [lines, codes]: the tool's JSON line of each report in input order,
// and each one's code (errorCode), or undefined where it succeeded.
class AnalyzeManyWorker : public Napi::AsyncWorker {
public:
    AnalyzeManyWorker(Napi::Env env, std::vector<Source> sources, unsigned jobs,
                      const RecordOptions& options);
    Napi::Promise promise() const { return deferred_.Promise(); }

private:
    void Execute() override;
    void OnOK() override;
    void OnError(const Napi::Error& error) override;

    Napi::Promise::Deferred deferred_;
    std::vector<Source> sources_;
    unsigned jobs_;
    RecordOptions options_;
    std::vector<zvui::ImageReport> reports_;
    std::vector<std::string> json_;
};

} // namespace zvuinode
