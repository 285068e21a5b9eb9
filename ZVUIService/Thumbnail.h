#pragma once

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

// Encodes a thumbnail as an 8-bit RGBA PNG. Empty on failure or for an empty thumbnail.
std::vector<uint8_t> encodePNG(const Thumbnail& thumbnail);

// Encodes the colour of a thumbnail as a baseline JPEG (alpha dropped), quality 88, 4:2:0.
// Empty on failure or for an empty thumbnail.
std::vector<uint8_t> encodeJPEG(const Thumbnail& thumbnail);

// Standard base64 with padding.
std::string base64Encode(const std::vector<uint8_t>& bytes);

// The side of the square in which the gallery shows a thumbnail, in CSS pixels.
inline constexpr uint32_t kShownThumbnailSide = 240;

// The longer side under which a thumbnail is enlarged for showing.
inline constexpr uint32_t kSmallThumbnailSide = 64;

// A thumbnail whose longer side is under kSmallThumbnailSide enlarged by the largest whole
// factor that keeps it within kShownThumbnailSide, each pixel repeated (nearest neighbour), so
// that it shows as sharp blocks rather than a dot; any other as it is.
Thumbnail enlargedThumbnail(const Thumbnail& thumbnail);

// The thumbnail, enlarged when small (enlargedThumbnail), as "data:image/jpeg;base64,..." when
// opaque and not enlarged, else as "data:image/png;base64,..." (transparency and sharp blocks
// kept); empty for an empty or inconsistent thumbnail.
std::string thumbnailDataURI(const Thumbnail& thumbnail);

} // namespace zvui
