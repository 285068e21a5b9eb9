#pragma once

#include <ZVUIService/Report.h>

#include <ZVUIUtil/Platform/UIImage.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zvui {

// The decoder's default pixel limit.
uint64_t defaultMaxPixels();

struct AnalysisOptions {
    uint64_t maxPixels = defaultMaxPixels(); // the decoder's pixel limit; 0 lifts it
    uint32_t thumbnailSide = 320;            // the longer side of a thumbnail asked for, in pixels
    // Make the square version as an image (zv_squareImage) and draw it, rather than draw it a
    // canvas row at a time (createContextForSquareVersionOfImage): the same bytes, for tests.
    bool squareCanvas = false;
};

// Runs the library's own path on one file: read it (ZVImageReadFile: a regular file only, its size
// bounded by the pixel limit, as UIImage::loadContentsOfFile reads it) and analyse its bytes
// (analyzeEncodedImage). The report holds the engine's full record and the displayed size, or the
// reason it failed. With a `thumbnailURI`, an analysed image's thumbnail (thumbnailSide, upright)
// is set there as a data URI (thumbnailDataURI) for the gallery; it is left empty for a failure.
// Safe to call from several threads at once.
ImageReport analyzeImageFile(const std::string& path, const AnalysisOptions& options,
                             std::string* thumbnailURI = nullptr);

// The analysis of the bytes of an encoded file into `report` (whose file is set). An image whose
// rows stream (ZVImageOpenRows) is drawn into the analysis bitmap as its rows are decoded
// (ZVUIImageColorAnalyzer::analysisBitmapForSquareVersionOfRows), unless a thumbnail or the
// square canvas is asked for or the pixel limit is lifted; any other is decoded whole into a
// UIImage (decodeForReport) and analysed (analyzeDecodedImage). Both give the same report.
void analyzeEncodedImage(const uint8_t* data, size_t size, const AnalysisOptions& options,
                         ImageReport& report, std::string* thumbnailURI = nullptr);

// Decodes the bytes of an encoded file under the options' pixel limit; null, with the decoder's
// status and reason in `report`, when they give no image.
std::shared_ptr<UIImage> decodeForReport(const uint8_t* data, size_t size,
                                         const AnalysisOptions& options, ImageReport& report);

// The steps of analyzeImageFile after decoding, into `report` (whose file is set): the size, the
// square version's pixel limit, the analysis bitmap, the engine, and the thumbnail when
// `thumbnailURI` is given.
void analyzeDecodedImage(const std::shared_ptr<UIImage>& image, const AnalysisOptions& options,
                         ImageReport& report, std::string* thumbnailURI = nullptr);

} // namespace zvui
