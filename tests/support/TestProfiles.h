#pragma once

#include <ZVUIUtil/Platform/CGColorSpace.h>

#include <cstdint>
#include <vector>

// ICC profiles made with the colour engine for tests.
namespace testprofiles {

// sRGB primaries and white with a linear tone curve.
std::vector<uint8_t> linearRGB();
// A grey profile with a linear tone curve.
std::vector<uint8_t> linearGray();
// A CMYK profile whose device-to-PCS table (gridPoints per channel) is the naive ink model
// (1 - c)(1 - k) in sRGB. 11 grid points make a profile of over 64 KB.
std::vector<uint8_t> naiveCMYK(unsigned gridPoints = 5);
// A Lab identity profile (a model the platform does not take).
std::vector<uint8_t> lab();

CGColorSpaceRef createSpace(const std::vector<uint8_t>& icc);

} // namespace testprofiles
