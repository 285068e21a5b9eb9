#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zvimageio {

struct AV1FrameSize {
    uint32_t width, height;
};

// The largest frame size that the first sequence header of an AV1 sample (a run of OBUs with
// their sizes, as AVIF files store them) allows, which the frames of a still image have; none when
// the sample holds no whole sequence header before its first frame.
std::optional<AV1FrameSize> av1MaxFrameSize(const uint8_t* sample, size_t size);

} // namespace zvimageio
