#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>

namespace zvuipy {

// The keyword arguments of analyze and analyze_many, checked as the zvui tool checks its options:
// TypeError for an object of another type, ValueError (saying the range) for a value outside it.

// max_pixels: an int from 0 (no limit) to 2^64 - 1.
uint64_t maxPixelsArgument(const pybind11::handle& value);

// min_contrast: None (0, no accessible colours) or a real number from 1 to 21.
double minContrastArgument(const pybind11::handle& value);

// jobs: None or 0 for one thread per core, else an int up to 1024; never more than `sources`
// (and at least one).
unsigned jobsArgument(const pybind11::handle& value, size_t sources);

// Raises TypeError unless `value`, the argument `name`, is an iterable of `items` ("image
// sources", "paths"): a str, bytes or os.PathLike is one of them, not a sequence of them.
void requireIterableOf(const pybind11::handle& value, const char* name, const char* items);

} // namespace zvuipy
