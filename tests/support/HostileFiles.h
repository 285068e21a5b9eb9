#pragma once

#include "ImageWriters.h"

#include <optional>
#include <string>
#include <vector>

namespace zvtest {

// How a hostile file must come out of the decoder.
enum class HostileOutcome {
    tooLarge, // refused from the header
    corrupt,  // damaged or truncated
    unknownFormat,
    either, // damage a codec may tolerate: an image, or a corrupt error
};

struct HostileFile {
    std::string name; // a file name, without folders
    Bytes bytes;
    HostileOutcome outcome;
    std::string messagePart; // the error message contains it (when an error is due)
};

// Hostile variants of the sample artworks and of small crafted files: empty, truncated at 20
// offsets, bit-flipped, PNG headers that lie about their size or data, JPEG markers with absurd
// lengths, sizes and scan counts. `samples` is the samples folder.
std::vector<HostileFile> hostileFiles(const std::string& samples);

// A progressive grey JPEG of 1024 x 1024 pixels with `scans` scans (at least its own few), the
// last one repeated.
Bytes progressiveJPEG(size_t scans);

} // namespace zvtest
