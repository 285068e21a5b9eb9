#pragma once

#include "ImageWriters.h"

#include <string>
#include <vector>

// Encoded images of many shapes, formats, colour spaces and orientations, for holding the rows
// decoded one at a time (ZVImageOpenRows) to the image decoded whole (ZVImageDecodeData).
namespace zvtest {

struct StreamedImage {
    std::string name; // format, variant and size, e.g. "png rgba16 icc 40x17"
    Bytes bytes;
    bool streams = true; // whether its rows stream, or it is left to the frame decoder
};

// Made once, on the first call.
const std::vector<StreamedImage>& streamedImages();

// A WebP image in a container with its ICC profile and EXIF data, where given.
Bytes webpWithChunks(const Bytes& image, const Bytes& icc, const Bytes& exif);

} // namespace zvtest
