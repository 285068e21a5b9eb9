/*
 * Keeps the bytes in a const vector, so a pointer handed out stays valid until the last release.
 */
#pragma once

#include <ZVUIUtil/Platform/CFData.h>
#include <ZVUIUtil/Platform/CFTypeInternal.h>

#include <cstdint>
#include <vector>

struct CFData : CFTypeObject {
    explicit CFData(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
    bool isEqual(const CFTypeObject& other) const override;

    const std::vector<uint8_t> bytes;
};
