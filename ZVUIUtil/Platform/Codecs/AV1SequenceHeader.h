#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zvimageio {

struct AV1FrameSize {
    uint32_t width, height;
};

// The largest frame size that each sequence header of a run of AV1 samples allows (OBUs with their
// sizes, as AVIF files store them, one sample after another): the frames of a still image have that
// size. The run ends at its end, at an OBU longer than what is left or at a byte that is not an
// OBU header; headers cut short are left out.
std::vector<AV1FrameSize> av1MaxFrameSizes(const uint8_t* samples, size_t size);

} // namespace zvimageio
