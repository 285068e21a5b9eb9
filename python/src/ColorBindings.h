#pragma once

#include <pybind11/pybind11.h>

namespace zvuipy {

// Binds the colour model: the Color type and the luminance, contrast and is_light functions.
void bindColor(pybind11::module_& module);

} // namespace zvuipy
