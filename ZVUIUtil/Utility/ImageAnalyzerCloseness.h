#pragma once

#include <ZVUIUtil/Utility/HSVColor.h>

#include <cmath>

// Internal to the engine: the tolerance part of isCloseToColor, inline for the hot loops of the
// quantiser and the dominant-colour merge. The same comparisons in the same order, so the same
// answers bit for bit.
namespace ImageAnalyzerDetail {

inline bool isWithinTolerance(const HSVColor& a, const HSVColor& b, double tolerance) {
    if (std::fabs(a.saturation - b.saturation) > tolerance) return false;
    if (std::fabs(a.value - b.value) > tolerance) return false;
    double hueA = a.hue;
    double hueB = b.hue;
    if (std::fabs(hueA - hueB) <= tolerance) return true;
    if (hueA < tolerance) hueA += 1;
    if (hueB < tolerance) hueB += 1;
    return std::fabs(hueA - hueB) <= tolerance;
}

} // namespace ImageAnalyzerDetail
