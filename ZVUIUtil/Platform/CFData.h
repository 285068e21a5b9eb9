#pragma once

#include <ZVUIUtil/Platform/CFType.h>
#include <ZVUIUtil/ZVUIUtilExport.h>

#include <cstddef>
#include <cstdint>

// An immutable byte buffer (ICC profile data, encoded images). Safe to share between threads.
struct CFData;
using CFDataRef = const CFData*;

// A new data object holding a copy of `length` bytes at `bytes` (which may be null when length is
// 0). Null when the bytes are null with a non-zero length.
[[nodiscard]] ZVUIUTIL_EXPORT CFDataRef CFDataCreate(const uint8_t* bytes, size_t length);
// The bytes (valid while the object lives) and their count; null and 0 for null.
ZVUIUTIL_EXPORT const uint8_t* CFDataGetBytePtr(CFDataRef data);
ZVUIUTIL_EXPORT size_t CFDataGetLength(CFDataRef data);
