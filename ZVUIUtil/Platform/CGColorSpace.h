#pragma once

#include <ZVUIUtil/Platform/CFData.h>
#include <ZVUIUtil/Platform/CFType.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstddef>
#include <cstdint>

enum CGColorSpaceModel : int32_t {
    kCGColorSpaceModelUnknown = -1,
    kCGColorSpaceModelMonochrome = 0,
    kCGColorSpaceModelRGB = 1,
    kCGColorSpaceModelCMYK = 2,
};

// A colour space: the device spaces, or a space described by ICC profile data. Immutable once
// made, so it may be shared between threads. For colour matching, device RGB behaves as sRGB and
// device grey as a grey with the sRGB tone curve (D65 white), yet each is a space of its own: a
// device space never equals an ICC-based one.
struct CGColorSpace;
using CGColorSpaceRef = CGColorSpace*;

[[nodiscard]] ZVUIUTIL_EXPORT CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
[[nodiscard]] ZVUIUTIL_EXPORT CGColorSpaceRef CGColorSpaceCreateDeviceGray();
// A space described by ICC profile data (copied): grey, RGB and CMYK profiles that the colour
// engine can parse. Null for null, unparsable data or another colour model.
[[nodiscard]] ZVUIUTIL_EXPORT CGColorSpaceRef CGColorSpaceCreateWithICCProfile(CFDataRef data);
// The ICC data of the space: an ICC-based space's own data, the built-in sRGB or sRGB-curve grey
// profile for the device spaces. Null for null. The caller releases it.
[[nodiscard]] ZVUIUTIL_EXPORT CFDataRef CGColorSpaceCopyICCData(CGColorSpaceRef space);
ZVUIUTIL_EXPORT CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
ZVUIUTIL_EXPORT void CGColorSpaceRelease(CGColorSpaceRef space);
ZVUIUTIL_EXPORT CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space);
// Colour components of the space, without alpha; 0 for null.
ZVUIUTIL_EXPORT size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);
