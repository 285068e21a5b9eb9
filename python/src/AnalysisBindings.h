#pragma once

#include <pybind11/pybind11.h>

namespace zvuipy {

// Binds analyze, analyze_many, find_images and DEFAULT_MAX_PIXELS.
void bindAnalysis(pybind11::module_& module);

} // namespace zvuipy
