#pragma once

#include "ImageWriters.h"

#include <vector>

// AVIF files written by libavif's encoder into memory, for fixtures and fuzz seeds.
namespace zvtest {

struct AVIFFile {
    uint32_t width = 8, height = 8;
    int depth = 8;         // 8, 10 or 12 bits a sample
    int chroma = 444;      // 444, 422 or 420
    bool lossless = false; // identity matrix, no quantisation (4:4:4 only)
    bool alpha = false;    // the alpha of the pixels is kept
    // Straight RGBA pixels of 8 bits, one set per frame: more than one makes a sequence.
    std::vector<Bytes> frames;
    bool grid = false; // the frames are the cells, left to right, of one row of a grid image
    Bytes icc;         // an ICC profile when not empty
    uint16_t primaries = 2, transfer = 2, matrix = 6; // the CICP of the colour box
    int rotation = -1; // irot: anticlockwise quarter turns, when not -1
    int mirror = -1;   // imir: 0 exchanges top and bottom, 1 left and right, when not -1
};

Bytes writeAVIF(const AVIFFile& file);

} // namespace zvtest
