#pragma once

#include <ZVUIUtil/Platform/ImageIO.h>
#include <ZVUIUtil/Utility/AnalyzedImageColors.h>
#include <ZVUIUtil/Utility/TRColor.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace zvui {

// A downscaled copy of an image for the gallery: straight (not premultiplied) RGBA, 8 bits per
// component, rows of width × 4 bytes, top row first. Empty when none was made.
struct Thumbnail {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// What the tool says about one image: the engine's full record and the image's size, or an error.
struct ImageReport {
    std::string file;  // the path as given or found
    std::string error; // empty when the image was analysed
    // Why the decoder refused it (reading, format, corrupt data, size); ok when it was analysed
    // or failed after decoding.
    ZVImageDecodeStatus status = ZVImageDecodeStatus::ok;
    uint64_t width = 0; // pixels, as displayed (orientation applied)
    uint64_t height = 0;
    AnalyzedImageColors colors; // the engine's record
    Thumbnail thumbnail;        // only made for the gallery
    std::string thumbnailURI;   // the thumbnail as a data URI, when already encoded

    bool ok() const { return error.empty(); }
};

// "#RRGGBB", or "#RRGGBBAA" when alpha is below 1; each component clamped to 0..1, then scaled
// to 0..255 and rounded to nearest, halves away from zero. NaN counts as 0.
std::string hexString(const TRColor& color);

// The contrast ratio of one of the record's colours against its background.
double contrastWithBackground(const ImageReport& report, TRColor AnalyzedImageColors::*color);

// The JSON object of one report: {"file", "error"} for a failure, else file, width, height,
// colors, the flags, borderMarginPercentage and contrastWithBackground. Doubles round-trip.
nlohmann::ordered_json reportToJson(const ImageReport& report);

// The JSON text; indent -1 gives one line. Invalid UTF-8 (in file names) becomes U+FFFD.
std::string dumpJson(const nlohmann::ordered_json& json, int indent);

// A readable block of lines for one report, ending in a newline.
std::string reportToText(const ImageReport& report);

} // namespace zvui
