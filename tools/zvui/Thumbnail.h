#pragma once

#include "Report.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zvui {

// Encodes a thumbnail as an 8-bit RGBA PNG. Empty on failure or for an empty thumbnail.
std::vector<uint8_t> encodePNG(const Thumbnail& thumbnail);

// Encodes the colour of a thumbnail as a baseline JPEG (alpha dropped), quality 88, 4:2:0.
// Empty on failure or for an empty thumbnail.
std::vector<uint8_t> encodeJPEG(const Thumbnail& thumbnail);

// Standard base64 with padding.
std::string base64Encode(const std::vector<uint8_t>& bytes);

// "data:image/jpeg;base64,..." for an opaque thumbnail, "data:image/png;base64,..." for one with
// transparency, or empty.
std::string thumbnailDataURI(const Thumbnail& thumbnail);

} // namespace zvui
