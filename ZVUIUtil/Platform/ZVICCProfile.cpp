/*
 * Works with ICC profiles through Little CMS: it tells the colour model of profile bytes and
 * serialises the built-in sRGB and grey profiles. Those two are made on first use and then shared
 * by reference; one that cannot be made stays an empty vector, which the model query answers as
 * unknown.
 */
#include <ZVUIUtil/Platform/ZVICCProfile.h>

#include <lcms2.h>

namespace {

// Takes over the profile, so the caller must not close it. The first save, with a null buffer,
// only reports the size; the second writes the bytes.
std::vector<uint8_t> serialise(cmsHPROFILE profile) {
    std::vector<uint8_t> bytes;
    if (!profile) return bytes;
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

cmsHPROFILE createGrayProfile() {
    // The sRGB tone curve: IEC 61966-2-1 parametric form (type 4).
    const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    // Type 4 gives (aX + b)^2.4 from X = 0.04045 up and X / 12.92 below.
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    if (!curve) return nullptr;
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    cmsHPROFILE profile = cmsCreateGrayProfile(&white, curve);
    // The profile holds its own copy of the curve.
    cmsFreeToneCurve(curve);
    return profile;
}

} // namespace

CGColorSpaceModel ZVColorProfileModel(const std::vector<uint8_t>& icc) {
    if (icc.empty() || icc.size() > 0xFFFFFFFFu) return kCGColorSpaceModelUnknown;
    cmsHPROFILE profile =
        cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    if (!profile) return kCGColorSpaceModelUnknown;
    CGColorSpaceModel model = kCGColorSpaceModelUnknown;
    switch (cmsGetColorSpace(profile)) {
    case cmsSigGrayData:
        model = kCGColorSpaceModelMonochrome;
        break;
    case cmsSigRgbData:
        model = kCGColorSpaceModelRGB;
        break;
    case cmsSigCmykData:
        model = kCGColorSpaceModelCMYK;
        break;
    default:
        break;
    }
    cmsCloseProfile(profile);
    return model;
}

const std::vector<uint8_t>& ZVBuiltInSRGBProfileData() {
    static const std::vector<uint8_t> bytes = serialise(cmsCreate_sRGBProfile());
    return bytes;
}

const std::vector<uint8_t>& ZVBuiltInGrayProfileData() {
    static const std::vector<uint8_t> bytes = serialise(createGrayProfile());
    return bytes;
}
