/*
 * Creates colour spaces, compares them and gives out their ICC data. A space is either a device
 * kind, which stores no profile bytes, or ICC-based with its own copy of them. The model chosen at
 * creation determines the component count, which colour creation and matching use to size their
 * data and to reject null spaces.
 */
#include <ZVUIUtil/Platform/CGColorSpaceInternal.h>

#include <ZVUIUtil/Platform/CFDataInternal.h>
#include <ZVUIUtil/Platform/ZVICCProfile.h>

namespace {

// Sizes must agree even though some header bytes are ignored: a difference at byte 30 is skipped,
// one at byte 36 is not. Keep the ranges in step with keyOf in the colour matching code.
bool sameProfileBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if ((i >= 24 && i < 36) || (i >= 84 && i < 100)) continue;
        if (a[i] != b[i]) return false;
    }
    return true;
}

} // namespace

bool CGColorSpace::isEqual(const CFTypeObject& other) const {
    const auto* space = dynamic_cast<const CGColorSpace*>(&other);
    if (!space || space->kind != kind) return false;
    // Kinds already match here, so two device spaces need no further comparison.
    return kind != Kind::iccBased || sameProfileBytes(space->iccData, iccData);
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
    // Unknown, which is also the model reported for null, gives 0.
    default:
        return 0;
    }
}

CGColorSpaceRef CGColorSpaceCreateWithICCProfile(CFDataRef data) {
    if (!data || data->bytes.empty()) return nullptr;
    const CGColorSpaceModel model = ZVColorProfileModel(data->bytes);
    if (model == kCGColorSpaceModelUnknown) return nullptr;
    // The space copies the bytes, so the caller may release its data object afterwards.
    return new CGColorSpace(CGColorSpace::Kind::iccBased, model, data->bytes);
}

CFDataRef CGColorSpaceCopyICCData(CGColorSpaceRef space) {
    if (!space) return nullptr;
    switch (space->kind) {
    case CGColorSpace::Kind::deviceRGB:
        // Device spaces have an empty iccData, so the built-in profile is copied into a new object
        // instead.
        return new CFData(ZVBuiltInSRGBProfileData());
    case CGColorSpace::Kind::deviceGray:
        return new CFData(ZVBuiltInGrayProfileData());
    case CGColorSpace::Kind::iccBased:
        break;
    }
    return new CFData(space->iccData);
}
