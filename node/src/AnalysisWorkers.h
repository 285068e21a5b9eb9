#pragma once

#include "PromiseWorker.h"
#include "Sources.h"
#include <ZVUIService/ImageAnalysis.h>

#include <napi.h>

#include <string>
#include <vector>

namespace zvuinode {

// What the workers do beside the analysis: the contrast the record's accessible colours reach
// (0 for none).
struct RecordOptions {
    zvui::AnalysisOptions analysis;
    double minContrast = 0;
};

// Analyses one source on libuv's thread pool. Its promise resolves to the tool's JSON line of the
// record, or rejects with failureError.
class AnalyzeWorker : public PromiseWorker {
public:
    AnalyzeWorker(Napi::Env env, Source source, const RecordOptions& options);

private:
    void Execute() override;
    void OnOK() override;

    Source source_;
    RecordOptions options_;
    zvui::ImageReport report_;
    std::string json_;
};

// Analyses many sources on `jobs` threads of its own, started from one task of libuv's pool.
// Its promise resolves to [lines, codes]: the tool's JSON line of each report in input order,
// and each one's code (zvui::errorCode), or undefined where it succeeded.
class AnalyzeManyWorker : public PromiseWorker {
public:
    AnalyzeManyWorker(Napi::Env env, std::vector<Source> sources, unsigned jobs,
                      const RecordOptions& options);

private:
    void Execute() override;
    void OnOK() override;

    std::vector<Source> sources_;
    unsigned jobs_;
    RecordOptions options_;
    std::vector<std::string> json_;  // each source's JSON line
    std::vector<const char*> codes_; // each failed one's zvui::errorCode, else null
};

} // namespace zvuinode
