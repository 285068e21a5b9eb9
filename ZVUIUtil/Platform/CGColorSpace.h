#pragma once

#include <ZVUIUtil/Platform/CFType.h>

#include <cstddef>
#include <cstdint>
#include <vector>

enum CGColorSpaceModel : int32_t {
    kCGColorSpaceModelUnknown = -1,
    kCGColorSpaceModelMonochrome = 0,
    kCGColorSpaceModelRGB = 1,
    kCGColorSpaceModelCMYK = 2,
};

// A colour space: the device spaces, or a space described by ICC profile data. Immutable once
// made, so it may be shared between threads.
struct CGColorSpace : CFTypeObject {
    enum class Kind { deviceRGB, deviceGray, iccBased };

    CGColorSpace(Kind kind, CGColorSpaceModel model, std::vector<uint8_t> iccData = {})
        : kind(kind), model(model), iccData(std::move(iccData)) {}

    // Device spaces of the same kind are equal; ICC-based spaces are equal when their profile
    // data is.
    bool isEqual(const CFTypeObject& other) const override;

    const Kind kind;
    const CGColorSpaceModel model;
    const std::vector<uint8_t> iccData;
};

using CGColorSpaceRef = CGColorSpace*;

CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceCreateDeviceGray();
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space);
// Colour components of the space, without alpha; 0 for null.
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);
