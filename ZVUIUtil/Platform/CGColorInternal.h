/*
 * Pairs the retain in the constructor with the release in the destructor, so a colour's space
 * lives at least as long as the colour.
 */
#pragma once

#include <ZVUIUtil/Platform/CFTypeInternal.h>
#include <ZVUIUtil/Platform/CGColor.h>

#include <vector>

struct CGColor : CFTypeObject {
    CGColor(CGColorSpaceRef space, std::vector<double> components)
        : space(CGColorSpaceRetain(space)), components(std::move(components)) {}
    ~CGColor() override { CGColorSpaceRelease(space); }
    bool isEqual(const CFTypeObject& other) const override;

    const CGColorSpaceRef space; // retained
    const std::vector<double> components;
};
