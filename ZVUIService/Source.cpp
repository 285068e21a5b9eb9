#include <ZVUIService/Source.h>

#include <ZVUIService/InMemoryAnalysis.h>

namespace zvui {

ImageReport analyzeSource(const SourceView& source, const AnalysisOptions& options) {
    switch (source.kind) {
    case SourceView::Kind::path:
        return analyzeImageFile(source.name, options);
    case SourceView::Kind::data:
        return analyzeImageData(source.bytes, source.size, source.name, options);
    case SourceView::Kind::pixels:
        break;
    }
    return analyzeImagePixels(source.bytes, source.width, source.height, source.channels,
                              source.name, options);
}

} // namespace zvui
