#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Room for `size` bytes in `buffer` (which must be empty), a large one asked of the system in huge
// pages where it has them: a canvas of many megabytes is then first touched with a few hundred
// page faults instead of thousands. Contents and size stay as they were; std::bad_alloc when the
// room cannot be had.
void ZVReservePixelBuffer(std::vector<uint8_t>& buffer, size_t size);

// Asks the system to back the whole huge pages inside `size` bytes at `buffer`, untouched as yet,
// with huge pages where it has them (for buffers of at least two of them; a hint only).
void ZVAdviseHugePages(void* buffer, size_t size);

// Gives the whole pages inside `size` bytes at `buffer` back to the system, which maps them again,
// as zeroes, when they are next touched; does nothing below two huge pages' worth.
void ZVReleasePages(void* buffer, size_t size);
