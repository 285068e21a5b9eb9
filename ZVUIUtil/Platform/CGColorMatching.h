#pragma once

#include <ZVUIUtil/Platform/CGColorSpace.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Colour matching between spaces with the colour engine (perceptual intent, which for the
// matrix-shaper profiles of sRGB and its kin is relative colorimetric).
//
// Transforms are cached by (source profile, target profile, precision), at most 32 of them; a
// lookup or creation holds one process-wide lock, and the transforms are made without the
// engine's per-transform pixel cache, so one transform may convert on several threads at once.
// Matching between equal spaces (CFEqual) is the caller's identity and never reaches this layer.

// A new ICC-based space with the built-in sRGB profile; the caller releases it.
[[nodiscard]] CGColorSpaceRef ZVColorSpaceCreateSRGB();

enum class ZVColorPrecision { uint16, float64 };

// A conversion from one space to another; immutable, usable from any thread.
class ZVColorTransform {
public:
    ZVColorTransform(void* transform, size_t inputChannels, size_t outputChannels,
                     ZVColorPrecision precision);
    ~ZVColorTransform();
    ZVColorTransform(const ZVColorTransform&) = delete;
    ZVColorTransform& operator=(const ZVColorTransform&) = delete;

    size_t inputChannels() const { return inputChannels_; }
    size_t outputChannels() const { return outputChannels_; }

    // `count` pixels of packed 16-bit channels (colour components only, no alpha), 0..65535.
    // Only for a transform made with uint16 precision.
    void convert(const uint16_t* in, uint16_t* out, size_t count) const;
    // One colour, components 0..1 (CMYK too), no alpha. Only for float64 precision.
    void convert(const double* in, double* out) const;

private:
    void* transform_;
    size_t inputChannels_;
    size_t outputChannels_;
    ZVColorPrecision precision_;
};

// The cached transform from `source` to `target`, or null when either is null or the engine
// cannot make it (a profile that works only in one direction, for example).
std::shared_ptr<const ZVColorTransform>
ZVColorTransformGet(CGColorSpaceRef source, CGColorSpaceRef target, ZVColorPrecision precision);
