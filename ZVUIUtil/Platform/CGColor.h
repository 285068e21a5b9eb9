#pragma once

#include <ZVUIUtil/Platform/CGColorSpace.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstddef>

// An immutable colour: the colour components of its space followed by alpha, kept exactly as
// given (no clamping, no rounding). Safe to share between threads.
struct CGColor;
using CGColorRef = const CGColor*;

// A colour in `space` from its colour components followed by alpha (the space's component count
// plus one values are read). Null for a null space, null components or a space without a
// colour model.
[[nodiscard]] ZVUIUTIL_EXPORT CGColorRef CGColorCreate(CGColorSpaceRef space,
                                                       const double* components);
ZVUIUTIL_EXPORT CGColorRef CGColorRetain(CGColorRef color);
ZVUIUTIL_EXPORT void CGColorRelease(CGColorRef color);
// The components (colour components, then alpha; valid while the colour lives), their count
// including alpha, and the space (owned by the colour). Null, 0 and null for null.
ZVUIUTIL_EXPORT const double* CGColorGetComponents(CGColorRef color);
ZVUIUTIL_EXPORT size_t CGColorGetNumberOfComponents(CGColorRef color);
ZVUIUTIL_EXPORT CGColorSpaceRef CGColorGetColorSpace(CGColorRef color);
ZVUIUTIL_EXPORT double CGColorGetAlpha(CGColorRef color);
