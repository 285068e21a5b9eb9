#include <ZVUIUtil/Platform/CGColorSpace.h>

bool CGColorSpace::isEqual(const CFTypeObject& other) const {
    const auto* space = dynamic_cast<const CGColorSpace*>(&other);
    if (!space || space->kind != kind) return false;
    return kind != Kind::iccBased || space->iccData == iccData;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() {
    return new CGColorSpace(CGColorSpace::Kind::deviceRGB, kCGColorSpaceModelRGB);
}

CGColorSpaceRef CGColorSpaceCreateDeviceGray() {
    return new CGColorSpace(CGColorSpace::Kind::deviceGray, kCGColorSpaceModelMonochrome);
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) {
    CFRetain(space);
    return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space) {
    CFRelease(space);
}

CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space) {
    return space ? space->model : kCGColorSpaceModelUnknown;
}

size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) {
    switch (CGColorSpaceGetModel(space)) {
    case kCGColorSpaceModelMonochrome:
        return 1;
    case kCGColorSpaceModelRGB:
        return 3;
    case kCGColorSpaceModelCMYK:
        return 4;
    default:
        return 0;
    }
}
