#pragma once

#include <ZVUIService/ImageAnalysis.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zvui {

// analyzeImageFile for the bytes of an encoded file already in memory (not kept). `name` becomes
// the report's file. The analysis after decoding (the thumbnail too) is the same as for a file.
ImageReport analyzeImageData(const uint8_t* data, size_t size, const std::string& name,
                             const AnalysisOptions& options, std::string* thumbnailURI = nullptr);

// analyzeImageFile for the bytes of standard input, read to its end (up to the size limit of
// files under the pixel limit), the report's file "-".
ImageReport analyzeStandardInput(const AnalysisOptions& options,
                                 std::string* thumbnailURI = nullptr);

// The same for decoded pixels: `channels` 3 (red, green, blue) or 4 (then straight alpha), 8 bits
// each, sRGB, rows packed and top row first. The pixels are taken as a PNG file holding them
// would decode (no profile, alpha premultiplied on the way in), and the pixel limit applies to
// width × height as the decoder applies it. An empty size is an error.
ImageReport analyzeImagePixels(const uint8_t* pixels, size_t width, size_t height, size_t channels,
                               const std::string& name, const AnalysisOptions& options);

} // namespace zvui
