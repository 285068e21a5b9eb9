#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small image files written by the codecs' own encoders into memory, for fixtures and fuzz seeds,
// and the byte surgery that damages them.
namespace zvtest {

using Bytes = std::vector<uint8_t>;

struct PNGFile {
    uint32_t width = 2, height = 2;
    int type = 2; // PNG_COLOR_TYPE_RGB
    int depth = 8;
    bool interlaced = false;
    Bytes raw;     // rows as the format stores them (width × samples × depth / 8 bytes each)
    Bytes palette; // red, green, blue triples
    Bytes trns;
    Bytes icc; // written as iCCP when not empty
};
Bytes writePNG(const PNGFile& file);

struct JPEGFile {
    uint32_t width = 8, height = 8;
    int components = 3; // 1 grey, 3 RGB, 4 CMYK
    Bytes pixels;       // width × height × components; empty gives a gradient
    bool progressive = false;
    int quality = 90;
    bool ycck = false;       // four components stored as YCCK instead of CMYK
    bool adobeMarker = true; // four components: the Adobe marker (the ink stored inverted)
    Bytes exif;              // APP1 payload, written when not empty
    Bytes icc;               // written as APP2 segments when not empty
};
Bytes writeJPEG(const JPEGFile& file);
// An APP1 payload (Exif header and a one-entry TIFF directory) giving the orientation tag,
// little- or big-endian.
Bytes exifOrientation(uint16_t value, bool little);

// RGBA pixels, straight alpha.
Bytes writeWebP(uint32_t width, uint32_t height, const Bytes& rgba, bool lossless);

// A PNG chunk: length, type, data and CRC.
Bytes pngChunk(const char type[4], const Bytes& data);
// The PNG signature followed by an IHDR for width × height, 8-bit RGB.
Bytes pngHeader(uint32_t width, uint32_t height);
// zlib-compressed bytes.
Bytes deflate(const Bytes& data);

Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);

} // namespace zvtest
