#pragma once

#include <ZVUIUtil/Platform/CGColorSpace.h>

#include <cstddef>

// An immutable colour: the colour components of its space followed by alpha, kept exactly as
// given (no clamping, no rounding). Safe to share between threads.
struct CGColor;
using CGColorRef = const CGColor*;

// A colour in `space` from its colour components followed by alpha (the space's component count
// plus one values are read). Null for a null space, null components or a space without a
// colour model.
CGColorRef CGColorCreate(CGColorSpaceRef space, const double* components);
CGColorRef CGColorRetain(CGColorRef color);
void CGColorRelease(CGColorRef color);
// The components (colour components, then alpha; valid while the colour lives), their count
// including alpha, and the space (owned by the colour). Null, 0 and null for null.
const double* CGColorGetComponents(CGColorRef color);
size_t CGColorGetNumberOfComponents(CGColorRef color);
CGColorSpaceRef CGColorGetColorSpace(CGColorRef color);
double CGColorGetAlpha(CGColorRef color);
