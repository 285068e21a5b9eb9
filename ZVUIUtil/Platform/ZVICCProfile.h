#pragma once

#include <ZVUIUtil/Platform/CGColorSpace.h>

#include <cstdint>
#include <vector>

// ICC profile data as the colour engine reads and writes it, below both the colour spaces and the
// matching between them.

// The colour model of ICC profile data: grey, RGB or CMYK; unknown when the data does not parse
// or describes another model.
CGColorSpaceModel ZVColorProfileModel(const std::vector<uint8_t>& icc);

// Serialised built-in profiles, made once per process: sRGB, and a grey with the sRGB tone curve
// and D65 white. Device RGB and device grey match as these.
const std::vector<uint8_t>& ZVBuiltInSRGBProfileData();
const std::vector<uint8_t>& ZVBuiltInGrayProfileData();
