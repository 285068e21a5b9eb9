/*
 * Builds ICC profiles in memory with Little CMS and returns them as bytes, which createSpace turns
 * into a colour space. The builders end in save, which serialises the profile and closes it, so
 * tags must be written before that call and the handle must not be used after it.
 */
#include "support/TestProfiles.h"

#include <lcms2.h>

namespace testprofiles {
namespace {

// Takes over the profile and closes it; a null profile or a failed size query gives an empty
// vector.
std::vector<uint8_t> save(cmsHPROFILE profile) {
    std::vector<uint8_t> bytes;
    cmsUInt32Number size = 0;
    // With a null buffer the engine reports just the size needed; the second call fills the
    // buffer.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size)) {
        bytes.resize(size);
        cmsSaveProfileToMem(profile, bytes.data(), &size);
    }
    if (profile) cmsCloseProfile(profile);
    return bytes;
}

// Samples CMYK (0..65535 per channel) to Lab through sRGB with the naive ink model.
cmsInt32Number sampleCMYK(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* toLab = static_cast<cmsHTRANSFORM>(cargo);
    const double k = in[3] / 65535.0;
    double rgb[3];
    // Full cyan with k at 0.5 gives red 0 and green and blue 0.5.
    for (int i = 0; i < 3; ++i)
        rgb[i] = (1.0 - in[i] / 65535.0) * (1.0 - k);
    cmsCIELab lab;
    cmsDoTransform(toLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

} // namespace

std::vector<uint8_t> linearRGB() {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // Creating the profile copied the curve into its tags, so the one handle used three times is
    // freed once here.
    cmsFreeToneCurve(linear);
    return save(profile);
}

std::vector<uint8_t> linearGray() {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    cmsFreeToneCurve(linear);
    return save(profile);
}

std::vector<uint8_t> naiveCMYK(unsigned gridPoints) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab =
        cmsCreateTransform(srgb, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, gridPoints, 4, 3, nullptr);
    // Calls sampleCMYK at each grid node, 5^4 = 625 times by default, so toLab must still be
    // alive.
    cmsStageSampleCLut16bit(clut, sampleCMYK, toLab, 0);
    // A curves, table, B curves: a layout the ICC lutAtoB type can hold.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    // The pipeline owns its stages from here on; freeing it frees them too.
    cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(srgb);
    return save(profile);
}

std::vector<uint8_t> lab() {
    return save(cmsCreateLab4Profile(nullptr));
}

CGColorSpaceRef createSpace(const std::vector<uint8_t>& icc) {
    CFHolder<const CFData> data(CFDataCreate(icc.data(), icc.size()));
    return CGColorSpaceCreateWithICCProfile(data.get());
}

} // namespace testprofiles
