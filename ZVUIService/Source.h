#pragma once

#include <ZVUIService/ImageAnalysis.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zvui {

// The error of an analysis that ran out of memory.
inline constexpr const char* kOutOfMemoryReason = "out of memory";

// One image as a front end hands it over: a file's path, the bytes of an encoded file, or
// pixels (`channels` 3 or 4, 8 bits each, sRGB, rows packed, top row first; see
// analyzeImagePixels). It does not own the bytes: the front end keeps them alive and unchanged
// until the analysis returns.
struct SourceView {
    enum class Kind { path, data, pixels };
    Kind kind = Kind::path;
    std::string name; // the path, or the name reported for bytes or pixels
    const uint8_t* bytes = nullptr;
    size_t size = 0; // of the encoded bytes
    size_t width = 0, height = 0, channels = 4;
};

// The tool's report for the source, under its name; it throws what the analysis throws
// (std::bad_alloc when memory runs out), which analyzeOne (Runner.h) turns into the report's
// error. Safe from several threads at once.
ImageReport analyzeSource(const SourceView& source, const AnalysisOptions& options);

} // namespace zvui
