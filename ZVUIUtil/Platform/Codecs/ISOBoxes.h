#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reading the box structure of ISO media files (AVIF) where libavif does not tell.
namespace zvimageio {

// Whether the file ends early: a top-level box header cut short, a box longer than what is left,
// or no media data box (the image data, which writers put last) in the whole file.
bool isoFileEndsEarly(const uint8_t* data, size_t size);

// The four-character type of the primary item of the file's top-level meta box ("av01" for a coded
// image, "grid" for tiles); empty when there is none or the boxes on the way are damaged.
std::string isoPrimaryItemType(const uint8_t* data, size_t size);

// The sizes the image spatial extent properties (ispe) of the file's top-level meta box give its
// items, in their order; those before a damaged box only.
struct ISOExtent {
    uint32_t width = 0;
    uint32_t height = 0;
};
std::vector<ISOExtent> isoSpatialExtents(const uint8_t* data, size_t size);

} // namespace zvimageio
