#pragma once

#include "ImageWriters.h"

#include <vector>

// GIF files written by giflib's encoder into memory, for fixtures and fuzz seeds.
namespace zvtest {

struct GIFFrame {
    uint16_t left = 0, top = 0, width = 2, height = 2;
    bool interlaced = false;
    Bytes palette;        // a local colour table of red, green, blue triples when not empty
    Bytes indices;        // width × height colour indices, top row first
    int transparent = -1; // the transparent index of a graphic control block, when not -1
};

struct GIFFile {
    uint16_t width = 2, height = 2; // the logical screen
    Bytes palette;                  // the global colour table when not empty
    std::vector<GIFFrame> frames;
};

// Colour tables are padded with black to a power of two entries.
Bytes writeGIF(const GIFFile& file);

} // namespace zvtest
