#include "AnalysisBindings.h"
#include "ColorBindings.h"
#include "Errors.h"
#include "ResultBindings.h"

#include <pybind11/pybind11.h>

PYBIND11_MODULE(_zvuiutil, module) {
    module.doc() = "The compiled core of zvuiutil: image colour analysis and the colour model.";
    zvuipy::bindErrors(module);
    zvuipy::bindColor(module);
    zvuipy::bindResults(module);
    zvuipy::bindAnalysis(module);
}
