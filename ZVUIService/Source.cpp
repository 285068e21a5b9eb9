/*
 * Routes one image source to the file, encoded-bytes or pixel analysis, and turns a std::exception
 * thrown there into an error report.
 */
#include <ZVUIService/Source.h>

#include <ZVUIService/InMemoryAnalysis.h>

#include <exception>
#include <new>

namespace zvui {

ImageReport analyzeSource(const SourceView& source, const AnalysisOptions& options) {
    ImageReport report;
    try {
        switch (source.kind) {
        case SourceView::Kind::path:
            return analyzeImageFile(source.name, options);
        case SourceView::Kind::data:
            return analyzeImageData(source.bytes, source.size, source.name, options);
        case SourceView::Kind::pixels:
            break;
        }
        // Pixels break out of the switch to get here, so every path through the try block returns.
        return analyzeImagePixels(source.bytes, source.width, source.height, source.channels,
                                  source.name, options);
    } catch (const std::bad_alloc&) {
        report.status = ReportStatus::outOfMemory;
        report.error = kOutOfMemoryReason;
    } catch (const std::exception& e) {
        report.status = ReportStatus::unexpectedError;
        report.error = e.what();
    }
    // Reached only from a catch block; a successful analysis has already returned its own report.
    report.file = source.name;
    return report;
}

} // namespace zvui
