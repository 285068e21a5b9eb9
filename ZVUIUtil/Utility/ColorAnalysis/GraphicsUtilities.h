#pragma once

#include <ZVUIUtil/Platform/CFData.h>
#include <ZVUIUtil/Platform/CGColorSpace.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstddef>

// The process-wide sRGB colour space, built on first use from the colour-management library's
// sRGB profile and kept for the life of the process (never released; the caller must not release
// it). Null, for good, when the profile or its space cannot be had. Safe from any thread: the
// build runs once under a once-only guard while other callers wait.
ZVUIUTIL_EXPORT CGColorSpaceRef CGColorSpaceGetSRGB();

// The colour-management library, bound at run time: the colour engine's shared library
// ("liblcms2.so.2", loaded with immediate binding on first need). Its entry points are resolved
// on their first call; a missing library or symbol is a broken installation and stops the
// process with a fatal assertion.
struct ColorSyncProfile;
using ColorSyncProfileRef = ColorSyncProfile*;

// The name of the sRGB profile.
ZVUIUTIL_EXPORT const char* kColorSyncSRGBProfile();
// A new profile for a known name (only the sRGB profile is known), or null.
[[nodiscard]] ZVUIUTIL_EXPORT ColorSyncProfileRef ColorSyncProfileCreateWithName(const char* name);
// The profile's ICC data, or null; `error`, when given, is set to null.
[[nodiscard]] ZVUIUTIL_EXPORT CFDataRef ColorSyncProfileCopyData(ColorSyncProfileRef profile,
                                                                 CFTypeRef* error);

// Test hooks: make every later profile creation fail (for a child process that has not built the
// sRGB space yet), and count the profiles created so far.
ZVUIUTIL_EXPORT void ZVGraphicsUtilitiesSetProfileCreationFailsForTesting(bool fails);
ZVUIUTIL_EXPORT size_t ZVGraphicsUtilitiesProfileCreationCountForTesting();
