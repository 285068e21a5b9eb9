#pragma once

#include <ZVUIService/Source.h>

#include <napi.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zvuinode {

// One image to analyse, taken from a value that index.js has checked: a path (string), the bytes
// of an encoded file (a Uint8Array, Buffer included) or pixels ({data, width, height}, data a
// Uint8Array or Uint8ClampedArray of width × height × 4 bytes, RGBA). It is made on the JavaScript
// thread and keeps a copy of the bytes, so that what happens to the typed array afterwards
// (detached, collected, overwritten) does not reach the analysis on another thread.
class Source {
public:
    // `name` replaces the default name ("<bytes>", "<pixels>") of an in-memory source; a path is
    // its own name.
    Source(const Napi::Value& value, const std::string& name);

    const std::string& name() const { return name_; }

    // The tool's report for this source; it throws what zvui::analyzeSource throws.
    // Safe from several threads at once.
    zvui::ImageReport analyze(const zvui::AnalysisOptions& options) const;

private:
    using Kind = zvui::SourceView::Kind;
    Kind kind_;
    std::string name_;
    std::vector<uint8_t> bytes_;
    size_t width_ = 0, height_ = 0;
};

} // namespace zvuinode
