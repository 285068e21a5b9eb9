/*
 * Finds or builds colour engine transforms between two spaces and runs pixels or single colours
 * through them. A request turns both spaces into a cache key, looks it up under the cache's lock,
 * and on a miss opens both profiles and creates a transform while still holding the lock. Callers
 * receive shared ownership, so a transform outlives its removal from the cache. Conversion itself
 * takes no lock, and works only with the number type the transform was built for.
 */
#include <ZVUIUtil/Platform/CGColorMatching.h>

#include <ZVUIUtil/Platform/CGColorSpaceInternal.h>
#include <ZVUIUtil/Platform/ZVICCProfile.h>
#include <ZVUIUtil/Platform/ZVMutex.h>

#include <lcms2.h>

#include <map>
#include <string>
#include <tuple>

namespace {

// Describes packed channels without alpha. The 0 for other models is not reached from
// ZVColorTransformGet, which first turns away spaces with no components.
cmsUInt32Number formatOf(CGColorSpaceModel model, ZVColorPrecision precision) {
    const bool wide = precision == ZVColorPrecision::float64;
    switch (model) {
    case kCGColorSpaceModelMonochrome:
        return wide ? TYPE_GRAY_DBL : TYPE_GRAY_16;
    case kCGColorSpaceModelRGB:
        return wide ? TYPE_RGB_DBL : TYPE_RGB_16;
    case kCGColorSpaceModelCMYK:
        return wide ? TYPE_CMYK_DBL : TYPE_CMYK_16;
    default:
        return 0;
    }
}

// Device spaces carry no ICC data of their own, so a built-in profile stands for them. The result
// is a reference, so the space must stay alive while it is used.
const std::vector<uint8_t>& profileBytes(CGColorSpaceRef space) {
    switch (space->kind) {
    case CGColorSpace::Kind::deviceRGB:
        return ZVBuiltInSRGBProfileData();
    case CGColorSpace::Kind::deviceGray:
        return ZVBuiltInGrayProfileData();
    case CGColorSpace::Kind::iccBased:
        break;
    }
    return space->iccData;
}

// The identity of a space for the cache: its kind and, for ICC spaces, its profile bytes without
// the creation date and profile ID.
std::string keyOf(CGColorSpaceRef space) {
    // The kind comes first as a digit, so device RGB ("0") and an ICC-based sRGB space ("2" plus
    // its bytes) get separate entries even with the same profile.
    std::string key(1, static_cast<char>('0' + static_cast<int>(space->kind)));
    if (space->kind == CGColorSpace::Kind::iccBased) {
        key.append(space->iccData.begin(), space->iccData.end());
        // The digit shifts the profile by one, so header byte 24 sits at key[25]. The ranges
        // zeroed here must match those skipped by CGColorSpace::isEqual, or equal spaces would get
        // different keys.
        for (size_t i = 24; i < 36 && i + 1 < key.size(); ++i)
            key[i + 1] = 0;
        for (size_t i = 84; i < 100 && i + 1 < key.size(); ++i)
            key[i + 1] = 0;
    }
    return key;
}

struct Cache {
    ZVMutex mutex;
    std::map<std::tuple<std::string, std::string, int>, std::shared_ptr<const ZVColorTransform>>
        entries ZV_GUARDED_BY(mutex);
};

Cache& cache() {
    static Cache* instance = new Cache; // lives for the process; never destroyed
    return *instance;
}

constexpr size_t kMaxCachedTransforms = 32;

} // namespace

CGColorSpaceRef ZVColorSpaceCreateSRGB() {
    const auto& bytes = ZVBuiltInSRGBProfileData();
    if (bytes.empty()) return nullptr;
    // The ICC-based kind keeps this space unequal to the device RGB space.
    return new CGColorSpace(CGColorSpace::Kind::iccBased, kCGColorSpaceModelRGB, bytes);
}

ZVColorTransform::ZVColorTransform(void* transform, size_t inputChannels, size_t outputChannels,
                                   ZVColorPrecision precision)
    : transform_(transform), inputChannels_(inputChannels), outputChannels_(outputChannels),
      precision_(precision) {}

ZVColorTransform::~ZVColorTransform() {
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

void ZVColorTransform::convert(const uint16_t* in, uint16_t* out, size_t count) const {
    // The engine reads and writes the channel format fixed at creation, so the other number type
    // would be misread; the output is then left untouched.
    if (precision_ != ZVColorPrecision::uint16) return;
    while (count > 0) {
        // The engine takes a 32-bit pixel count, so large runs are split: 0x18000000 pixels go as
        // 0x10000000 and then 0x8000000.
        const auto chunk = static_cast<cmsUInt32Number>(count > 0x10000000 ? 0x10000000 : count);
        cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), in, out, chunk);
        in += chunk * inputChannels_;
        out += chunk * outputChannels_;
        count -= chunk;
    }
}

void ZVColorTransform::convert(const double* in, double* out) const {
    if (precision_ != ZVColorPrecision::float64) return;
    // The engine's floating-point CMYK runs 0..100.
    double input[4];
    // Four channels can only mean CMYK here, since the supported models have 1, 3 or 4. An ink of
    // 0.25 goes in as 25, and a result of 80 comes back as 0.8.
    for (size_t i = 0; i < inputChannels_; ++i)
        input[i] = inputChannels_ == 4 ? in[i] * 100.0 : in[i];
    cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), input, out, 1);
    if (outputChannels_ == 4)
        for (size_t i = 0; i < 4; ++i)
            out[i] = out[i] / 100.0;
}

std::shared_ptr<const ZVColorTransform>
ZVColorTransformGet(CGColorSpaceRef source, CGColorSpaceRef target, ZVColorPrecision precision) {
    if (!source || !target) return nullptr;
    const size_t in = CGColorSpaceGetNumberOfComponents(source);
    const size_t out = CGColorSpaceGetNumberOfComponents(target);
    if (in == 0 || out == 0) return nullptr;
    auto key = std::make_tuple(keyOf(source), keyOf(target), static_cast<int>(precision));

    Cache& c = cache();
    // Held through creation, so threads asking for the same pair at once do not build it twice.
    ZVLockGuard lock(c.mutex);
    if (auto it = c.entries.find(key); it != c.entries.end()) return it->second;

    const auto& sourceBytes = profileBytes(source);
    const auto& targetBytes = profileBytes(target);
    if (sourceBytes.empty() || targetBytes.empty()) return nullptr;
    cmsHPROFILE sourceProfile =
        cmsOpenProfileFromMem(sourceBytes.data(), static_cast<cmsUInt32Number>(sourceBytes.size()));
    cmsHPROFILE targetProfile =
        cmsOpenProfileFromMem(targetBytes.data(), static_cast<cmsUInt32Number>(targetBytes.size()));
    cmsHTRANSFORM transform = nullptr;
    if (sourceProfile && targetProfile) {
        transform = cmsCreateTransform(sourceProfile, formatOf(source->model, precision),
                                       targetProfile, formatOf(target->model, precision),
                                       INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    }
    // The engine's transform does not need its profiles once created, so both are closed whether
    // or not creation succeeded.
    if (sourceProfile) cmsCloseProfile(sourceProfile);
    if (targetProfile) cmsCloseProfile(targetProfile);
    if (!transform) return nullptr;

    std::shared_ptr<const ZVColorTransform> result;
    try {
        result = std::make_shared<const ZVColorTransform>(transform, in, out, precision);
    } catch (...) {
        // Without a wrapper object nothing else owns the engine's handle, so it is freed before
        // rethrowing.
        cmsDeleteTransform(transform);
        throw;
    }
    // A full cache is emptied rather than trimmed: with 32 entries held, the next new transform
    // ends up as the only one.
    if (c.entries.size() >= kMaxCachedTransforms) c.entries.clear();
    c.entries.emplace(std::move(key), result);
    return result;
}
