#include <ZVUIUtil/Utility/ColorAnalysis/GraphicsUtilities.h>

#include <ZVUIUtil/Platform/CFTypeInternal.h>

#include <lcms2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string_view>
#include <vector>

// Stops the process when the colour-management library or one of its symbols is missing: a
// broken installation (the library is part of the system), not bad input.
#define ZV_FATAL_ASSERT(e) ((e) ? (void)0 : zvFatalAssertion(#e, __LINE__, __func__))

struct ColorSyncProfile : CFTypeObject {
    explicit ColorSyncProfile(void* handle) : handle(handle) {}
    ~ColorSyncProfile() override;
    void* const handle; // the engine's profile
};

namespace {

[[noreturn]] void zvFatalAssertion(const char* expression, int line, const char* function) {
    std::fprintf(stderr, "GraphicsUtilities.cpp:%d: %s: assertion failed: %s\n", line, function,
                 expression);
    std::abort();
}

// The engine's own entry points behind the adapters, typed by the engine's declarations (the
// header gives the types only: the functions are bound at run time).
using EngineCreate = decltype(&cmsCreate_sRGBProfile);
using EngineClose = decltype(&cmsCloseProfile);
using EngineSave = decltype(&cmsSaveProfileToMem);

constexpr const char* kSRGBProfileName = "sRGB IEC61966-2.1";

EngineCreate engineCreateSRGB = nullptr;
EngineClose engineClose = nullptr;
EngineSave engineSave = nullptr;
std::atomic<bool> creationFails{false};
std::atomic<size_t> creationCount{0};

#ifdef ZV_LINK_LCMS2
// The engine is linked in (a build without dlopen): its entry points by name.
void* engineSymbol(const char* name) {
    const std::string_view symbol(name);
    if (symbol == "cmsCreate_sRGBProfile") return reinterpret_cast<void*>(&cmsCreate_sRGBProfile);
    if (symbol == "cmsCloseProfile") return reinterpret_cast<void*>(&cmsCloseProfile);
    if (symbol == "cmsSaveProfileToMem") return reinterpret_cast<void*>(&cmsSaveProfileToMem);
    return nullptr;
}
#else
// Loaded on first need with immediate binding; kept for the process.
void* ColorSyncLibrary() {
    static void* frameworkLibrary = dlopen("liblcms2.so.2", RTLD_NOW);
    ZV_FATAL_ASSERT(frameworkLibrary);
    return frameworkLibrary;
}

void* engineSymbol(const char* name) {
    return dlsym(ColorSyncLibrary(), name);
}
#endif

ColorSyncProfileRef adaptedCreateWithName(const char* name) {
    if (!name || std::string_view(name) != kSRGBProfileName) return nullptr;
    if (creationFails.load()) return nullptr;
    void* handle = engineCreateSRGB();
    if (!handle) return nullptr;
    creationCount.fetch_add(1);
    return new ColorSyncProfile(handle);
}

CFDataRef adaptedCopyData(ColorSyncProfileRef profile, CFTypeRef* error) {
    if (error) *error = nullptr;
    if (!profile || !profile->handle) return nullptr;
    cmsUInt32Number size = 0;
    if (!engineSave(profile->handle, nullptr, &size) || size == 0) return nullptr;
    std::vector<uint8_t> bytes(size);
    if (!engineSave(profile->handle, bytes.data(), &size)) return nullptr;
    return CFDataCreate(bytes.data(), size);
}

// Each entry point starts as a resolver that binds it on its first call and forwards; later calls
// go straight to the bound function or kept value. Reached only from the once-only sRGB build, so
// no lock of their own.
const char* initkColorSyncSRGBProfile();
ColorSyncProfileRef initColorSyncProfileCreateWithName(const char* name);
CFDataRef initColorSyncProfileCopyData(ColorSyncProfileRef profile, CFTypeRef* error);

const char* (*getkColorSyncSRGBProfile)() = initkColorSyncSRGBProfile;
ColorSyncProfileRef (*softLinkColorSyncProfileCreateWithName)(const char*) =
    initColorSyncProfileCreateWithName;
CFDataRef (*softLinkColorSyncProfileCopyData)(ColorSyncProfileRef,
                                              CFTypeRef*) = initColorSyncProfileCopyData;

const char* keptkColorSyncSRGBProfile = nullptr;
const char* readKeptkColorSyncSRGBProfile() {
    return keptkColorSyncSRGBProfile;
}

// The constant is the name under which the library provides its built-in sRGB profile; it is
// there when the library's sRGB entry is.
const char* initkColorSyncSRGBProfile() {
    const char* constant = engineSymbol("cmsCreate_sRGBProfile") ? kSRGBProfileName : nullptr;
    ZV_FATAL_ASSERT(constant);
    keptkColorSyncSRGBProfile = constant;
    getkColorSyncSRGBProfile = readKeptkColorSyncSRGBProfile;
    return constant;
}

ColorSyncProfileRef initColorSyncProfileCreateWithName(const char* name) {
    engineCreateSRGB = reinterpret_cast<EngineCreate>(engineSymbol("cmsCreate_sRGBProfile"));
    engineClose = reinterpret_cast<EngineClose>(engineSymbol("cmsCloseProfile"));
    softLinkColorSyncProfileCreateWithName =
        engineCreateSRGB && engineClose ? adaptedCreateWithName : nullptr;
    ZV_FATAL_ASSERT(softLinkColorSyncProfileCreateWithName);
    return softLinkColorSyncProfileCreateWithName(name);
}

CFDataRef initColorSyncProfileCopyData(ColorSyncProfileRef profile, CFTypeRef* error) {
    engineSave = reinterpret_cast<EngineSave>(engineSymbol("cmsSaveProfileToMem"));
    softLinkColorSyncProfileCopyData = engineSave ? adaptedCopyData : nullptr;
    ZV_FATAL_ASSERT(softLinkColorSyncProfileCopyData);
    return softLinkColorSyncProfileCopyData(profile, error);
}

CGColorSpaceRef sSRGBSpace = nullptr;
std::once_flag sSRGBOnce;

// Name, profile, ICC data, space; the profile and data are released, the space kept. Any failed
// step leaves the space null for good.
void buildSRGBSpace() {
    CFHolder<ColorSyncProfile> profile(ColorSyncProfileCreateWithName(kColorSyncSRGBProfile()));
    if (!profile) return;
    CFHolder<const CFData> data(ColorSyncProfileCopyData(profile.get(), nullptr));
    if (data) sSRGBSpace = CGColorSpaceCreateWithICCProfile(data.get());
}

} // namespace

ColorSyncProfile::~ColorSyncProfile() {
    if (handle && engineClose) engineClose(handle);
}

const char* kColorSyncSRGBProfile() {
    return getkColorSyncSRGBProfile();
}

ColorSyncProfileRef ColorSyncProfileCreateWithName(const char* name) {
    return softLinkColorSyncProfileCreateWithName(name);
}

CFDataRef ColorSyncProfileCopyData(ColorSyncProfileRef profile, CFTypeRef* error) {
    return softLinkColorSyncProfileCopyData(profile, error);
}

CGColorSpaceRef CGColorSpaceGetSRGB() {
    std::call_once(sSRGBOnce, buildSRGBSpace);
    return sSRGBSpace;
}

void ZVGraphicsUtilitiesSetProfileCreationFailsForTesting(bool fails) {
    creationFails.store(fails);
}

size_t ZVGraphicsUtilitiesProfileCreationCountForTesting() {
    return creationCount.load();
}
