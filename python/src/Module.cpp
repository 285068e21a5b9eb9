#include "AnalysisBindings.h"
#include "ColorBindings.h"
#include "Errors.h"
#include "ResultBindings.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>

PYBIND11_MODULE(_zvuiutil, module) {
    module.doc() = "The compiled core of zvuiutil: image colour analysis and the colour model.";
    module.attr("__version__") = ZVUI_VERSION;
    // NumPy's C API is bound now rather than at the first array, so that a signal cannot break
    // its import half-way through a call.
    pybind11::dtype::of<uint8_t>();
    zvuipy::bindErrors(module);
    zvuipy::bindColor(module);
    zvuipy::bindResults(module);
    zvuipy::bindAnalysis(module);
}
