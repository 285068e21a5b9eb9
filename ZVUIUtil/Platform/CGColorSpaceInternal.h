#pragma once

#include <ZVUIUtil/Platform/CFTypeInternal.h>
#include <ZVUIUtil/Platform/CGColorSpace.h>

#include <cstdint>
#include <vector>

struct CGColorSpace : CFTypeObject {
    enum class Kind { deviceRGB, deviceGray, iccBased };

    CGColorSpace(Kind kind, CGColorSpaceModel model, std::vector<uint8_t> iccData = {})
        : kind(kind), model(model), iccData(std::move(iccData)) {}

    // Device spaces of the same kind are equal; ICC-based spaces are equal when their profile
    // data is, apart from the header's creation date and profile ID (bytes 24-35 and 84-99), so
    // that two serialisations of one profile are the same space.
    bool isEqual(const CFTypeObject& other) const override;

    const Kind kind;
    const CGColorSpaceModel model;
    const std::vector<uint8_t> iccData;
};
