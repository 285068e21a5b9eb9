// The WebAssembly part of zvuiutil-web. analyzer.js checks the arguments, copies the bytes into
// the module's memory and parses the JSON lines; these functions take them as checked:
//   allocate(size) -> address (0 when memory runs out), release(address)
//   analyzeBytes(address, size, name, maxPixels, minContrast) -> { json, code }
//   analyzePixels(address, width, height, name, maxPixels, minContrast) -> { json, code }
//   heapBytesInUse(), defaultMaxPixels(), version()
// `json` is the zvui tool's JSON line for the source; `code` is undefined for a record, else the
// failure's code (zvui::errorCode).
#include <ZVUIService/Report.h>
#include <ZVUIService/Runner.h>
#include <ZVUIService/Source.h>

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <string>

namespace {

using emscripten::val;

val analysisResult(const zvui::ImageReport& report, double minContrast) {
    val result = val::object();
    result.set("json", zvui::reportToJsonText(report, minContrast, -1));
    if (!report.ok()) result.set("code", std::string(zvui::errorCode(report.status)));
    return result;
}

val analyzeView(const zvui::SourceView& source, double maxPixels, double minContrast) {
    zvui::AnalysisOptions options;
    options.maxPixels = static_cast<uint64_t>(maxPixels);
    return analysisResult(
        zvui::analyzeOne(source.name, [&] { return zvui::analyzeSource(source, options); }),
        minContrast);
}

val analyzeBytes(uintptr_t address, size_t size, const std::string& name, double maxPixels,
                 double minContrast) {
    zvui::SourceView source;
    source.kind = zvui::SourceView::Kind::data;
    source.name = name;
    source.bytes = reinterpret_cast<const uint8_t*>(address);
    source.size = size;
    return analyzeView(source, maxPixels, minContrast);
}

val analyzePixels(uintptr_t address, size_t width, size_t height, const std::string& name,
                  double maxPixels, double minContrast) {
    zvui::SourceView source;
    source.kind = zvui::SourceView::Kind::pixels;
    source.name = name;
    source.bytes = reinterpret_cast<const uint8_t*>(address);
    source.width = width;
    source.height = height;
    source.channels = 4;
    return analyzeView(source, maxPixels, minContrast);
}

uintptr_t allocate(size_t size) {
    return reinterpret_cast<uintptr_t>(std::malloc(size == 0 ? 1 : size));
}

void release(uintptr_t address) {
    std::free(reinterpret_cast<void*>(address));
}

double heapBytesInUse() {
    return static_cast<double>(mallinfo().uordblks);
}

double defaultMaxPixels() {
    return static_cast<double>(zvui::defaultMaxPixels());
}

std::string version() {
    return ZVUI_VERSION;
}

} // namespace

EMSCRIPTEN_BINDINGS(zvuiutil) {
    emscripten::function("allocate", &allocate);
    emscripten::function("release", &release);
    emscripten::function("analyzeBytes", &analyzeBytes);
    emscripten::function("analyzePixels", &analyzePixels);
    emscripten::function("heapBytesInUse", &heapBytesInUse);
    emscripten::function("defaultMaxPixels", &defaultMaxPixels);
    emscripten::function("version", &version);
}
